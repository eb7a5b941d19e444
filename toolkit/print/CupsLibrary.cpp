/*
 * Loads libcups once, on the first call of instance(), and fills a table of function pointers by
 * looking each entry point up by its symbol name. usable() and ppdUsable() then report whether
 * every entry point in a group resolved: one group is what a print job needs, the other is what
 * reading driver descriptions needs. A missing library or a missing symbol is only logged to
 * lcPrint and leaves its pointer null; neither case throws.
 */
#include "toolkit/print/CupsLibrary.h"

#include "toolkit/print/Logging.h"

#include <dlfcn.h>

namespace toolkit {

namespace {

// F is deduced from the field passed in, so the cast yields exactly that field's pointer type. A
// symbol the library lacks leaves the field null and is logged at info level only.
template <typename F> void resolve(void* library, F& function, const char* name) {
    function = reinterpret_cast<F>(dlsym(library, name));
    if (!function)
        qCInfo(lcPrint) << "libcups has no" << name;
}

} // namespace

// All 25 job entry points must be non-null. The PPD entry points are checked apart, in
// ppdUsable(), so a library without them can still print.
bool CupsLibrary::usable() const {
    return connect && close && setTimeout && server && port && encryption && setServer && user &&
           setUser && getDests && freeDests && newRequest && addString && findAttribute &&
           getInteger && deleteIpp && assembleUri && encodeOptions && doRequest && startDocument &&
           writeRequestData && finishDocument && cancelJob && lastError && lastErrorString;
}

bool CupsLibrary::ppdUsable() const {
    return getPpd && openPpd && closePpd && findPpdOption;
}

const CupsLibrary& CupsLibrary::instance() {
    // A function-local static is initialised exactly once, and the language makes that
    // thread-safe. Concurrent first calls from the worker thread and the windows' thread therefore
    // get the same table.
    static const CupsLibrary loaded = [] {
        CupsLibrary c;
        // RTLD_NOW binds every symbol at load time. RTLD_LOCAL keeps the library's symbols out of
        // global lookup. RTLD_NODELETE, together with the handle never being closed, keeps the
        // library mapped until the process exits.
        void* library = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!library) {
            qCInfo(lcPrint) << "libcups not found, nothing can be printed:" << dlerror();
            // The table returned here has every pointer null, so both usable() and ppdUsable()
            // answer false.
            return c;
        }
        resolve(library, c.connect, "httpConnect2");
        resolve(library, c.close, "httpClose");
        resolve(library, c.setTimeout, "httpSetTimeout");
        resolve(library, c.server, "cupsServer");
        resolve(library, c.port, "ippPort");
        resolve(library, c.encryption, "cupsEncryption");
        resolve(library, c.setServer, "cupsSetServer");
        resolve(library, c.user, "cupsUser");
        resolve(library, c.setUser, "cupsSetUser");
        resolve(library, c.getDests, "cupsGetDests2");
        resolve(library, c.freeDests, "cupsFreeDests");
        resolve(library, c.newRequest, "ippNewRequest");
        resolve(library, c.addString, "ippAddString");
        resolve(library, c.findAttribute, "ippFindAttribute");
        resolve(library, c.getInteger, "ippGetInteger");
        resolve(library, c.deleteIpp, "ippDelete");
        resolve(library, c.assembleUri, "httpAssembleURIf");
        resolve(library, c.encodeOptions, "cupsEncodeOptions2");
        resolve(library, c.doRequest, "cupsDoRequest");
        resolve(library, c.startDocument, "cupsStartDocument");
        resolve(library, c.writeRequestData, "cupsWriteRequestData");
        resolve(library, c.finishDocument, "cupsFinishDocument");
        resolve(library, c.cancelJob, "cupsCancelJob2");
        resolve(library, c.lastError, "cupsLastError");
        resolve(library, c.lastErrorString, "cupsLastErrorString");
        resolve(library, c.getPpd, "cupsGetPPD");
        resolve(library, c.openPpd, "ppdOpenFile");
        resolve(library, c.closePpd, "ppdClose");
        resolve(library, c.findPpdOption, "ppdFindOption");
        // This line is reached only when dlopen succeeded, so a false answer here means some job
        // entry point was missing.
        qCDebug(lcPrint) << "libcups loaded; usable" << c.usable();
        return c;
    }();
    return loaded;
}

} // namespace toolkit
