#pragma once

#include <cups/cups.h>
#include <cups/ppd.h>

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

    // A printer's driver description, for the choices of its driver options:
    // only published through the PPD API, which CUPS marks deprecated in
    // favour of IPP attributes that have no paper-source keywords of the
    // driver's own.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    decltype(&cupsGetPPD) getPpd = nullptr;
    decltype(&ppdOpenFile) openPpd = nullptr;
    decltype(&ppdClose) closePpd = nullptr;
    decltype(&ppdFindOption) findPpdOption = nullptr;
#pragma GCC diagnostic pop

    // Whether everything a print job needs is there.
    bool usable() const;
    // Whether the driver descriptions can be read.
    bool ppdUsable() const;

    // The loaded library; check usable() before any call.
    static const CupsLibrary& instance();
};

} // namespace toolkit
