#pragma once

class QDialog;

namespace toolkit {

// What the print server said when a dialog asked it something.
enum class ServerReply {
    Answered, // it has just answered
    Silent,   // it cannot be reached or did not answer within its bound
    Ending,   // the program is ending: the dialog has been rejected
};

// Asks the print server for its printers from within the modal `dialog`, off
// the windows' thread and within the server's bound. A dialog reads from the
// server on the windows' thread only after it has just answered; when the
// program ends meanwhile, the dialog is closed as cancelled.
ServerReply askServerFrom(QDialog& dialog);

} // namespace toolkit
