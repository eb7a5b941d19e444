"""A probe host that takes no connection, on 127.0.0.1:80 (or the address
and port given): a listening socket that never accepts, its queue filled by
connections of its own, so that a new connection waits with no answer, as
behind a firewall that drops packets."""
import socket
import sys
import time

address = sys.argv[1] if len(sys.argv) > 1 else "127.0.0.1"
port = int(sys.argv[2]) if len(sys.argv) > 2 else 80
listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind((address, port))
listener.listen(0)
fillers = []
for _ in range(4):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.setblocking(False)
    s.connect_ex((address, port))
    fillers.append(s)
time.sleep(0.1)
print("stalled", flush=True)
while True:
    time.sleep(3600)
