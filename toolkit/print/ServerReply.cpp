/*
 * Turns the printers query into a reply; an Abort rejects the dialog and becomes Ending instead of
 * propagating.
 */
#include "toolkit/print/ServerReply.h"

#include "toolkit/core/Error.h"
#include "toolkit/print/PrintServer.h"

#include <QDialog>

namespace toolkit {

ServerReply askServerFrom(QDialog& dialog) {
    try {
        return PrintServer::printers() ? ServerReply::Answered : ServerReply::Silent;
    } catch (const Abort&) {
        dialog.reject();
        return ServerReply::Ending;
    }
}

} // namespace toolkit
