#pragma once

#include <cups/cups.h>

namespace toolkit {

// The parts of libcups the program calls itself, loaded at first need rather
// than at every start (Qt's own CUPS support loads it at the same moment).
// The library is never unloaded, so a thread left waiting inside it when the
// program ends stays harmless.
struct CupsLibrary {
    decltype(&httpConnect2) connect = nullptr;
    decltype(&httpClose) close = nullptr;
    decltype(&httpSetTimeout) setTimeout = nullptr;
    decltype(&cupsServer) server = nullptr;
    decltype(&ippPort) port = nullptr;
    decltype(&cupsEncryption) encryption = nullptr;
    decltype(&cupsSetServer) setServer = nullptr;
    decltype(&cupsUser) user = nullptr;
    decltype(&cupsSetUser) setUser = nullptr;
    decltype(&cupsGetDests2) getDests = nullptr;
    decltype(&cupsFreeDests) freeDests = nullptr;
    decltype(&ippNewRequest) newRequest = nullptr;
    decltype(&ippAddString) addString = nullptr;
    decltype(&ippFindAttribute) findAttribute = nullptr;
    decltype(&ippGetInteger) getInteger = nullptr;
    decltype(&ippDelete) deleteIpp = nullptr;
    decltype(&httpAssembleURIf) assembleUri = nullptr;
    decltype(&cupsEncodeOptions2) encodeOptions = nullptr;
    decltype(&cupsDoRequest) doRequest = nullptr;
    decltype(&cupsStartDocument) startDocument = nullptr;
    decltype(&cupsWriteRequestData) writeRequestData = nullptr;
    decltype(&cupsFinishDocument) finishDocument = nullptr;
    decltype(&cupsCancelJob2) cancelJob = nullptr;
    decltype(&cupsLastError) lastError = nullptr;
    decltype(&cupsLastErrorString) lastErrorString = nullptr;

    bool usable() const;

    // The loaded library; check usable() before any call.
    static const CupsLibrary& instance();
};

} // namespace toolkit
