"""A name server on 127.0.0.1:53 for the end-to-end tests that answers late:
every A query is answered with 127.0.0.1, every other query with no
address, but only once the file given has appeared (or after the number of
seconds given, whichever comes first), so that a name lookup of the
program's probe waits until the test lets it go on."""
import os
import socket
import struct
import sys
import time

RELEASE = sys.argv[1]
LONGEST = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0

sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
sock.bind(("127.0.0.1", 53))
print("listening", flush=True)
held = []
sock.settimeout(0.02)
while True:
    try:
        data, peer = sock.recvfrom(512)
        held.append((data, peer, time.monotonic()))
    except socket.timeout:
        pass
    now = time.monotonic()
    released = os.path.exists(RELEASE)
    keep = []
    for data, peer, since in held:
        if not (released or now - since >= LONGEST):
            keep.append((data, peer, since))
            continue
        ident, _flags, qdcount = struct.unpack(">HHH", data[:6])
        end = 12
        while data[end] != 0:
            end += data[end] + 1
        qtype = struct.unpack(">H", data[end + 1:end + 3])[0]
        question = data[12:end + 5]
        answers = b""
        if qtype == 1:
            answers = b"\xc0\x0c" + struct.pack(">HHIH", 1, 1, 60, 4) + bytes([127, 0, 0, 1])
        header = struct.pack(">HHHHHH", ident, 0x8180, 1, 1 if answers else 0, 0, 0)
        sock.sendto(header + question + answers, peer)
    held = keep
