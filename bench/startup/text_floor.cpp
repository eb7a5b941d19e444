// A second floor for the program's start: a plain Qt Widgets window of the
// main window's client size showing the label's default text in the faces
// the program shows it in (its stand-ins for Impact and 宋体, named here
// outright): the title, the date line and two columns of 22 lines. No menus,
// pictures, icon or strip: what is left between this and the program is the
// program's own.
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QWidget>

namespace {

QFont face(const QStringList& families, int pixels, bool bold = false) {
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(pixels);
    if (bold)
        font.setWeight(QFont::Bold);
    return font;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList ming{QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Serif CJK SC")};
    QWidget window;
    window.setWindowTitle(QStringLiteral("Text floor"));
    window.setFixedSize(509, 501);

    QLabel title(QStringLiteral("CD标题"), &window);
    title.setFont(face({QStringLiteral("DejaVu Sans Condensed")}, 37, true));
    title.move(176, 45);
    title.adjustSize();
    QLabel date(QStringLiteral("2007-7-18"), &window);
    date.setFont(face(ming, 12));
    date.move(200, 392);
    date.adjustSize();

    QStringList lines{QStringLiteral("此处键入或者修改")};
    for (int i = 0; i < 21; ++i)
        lines << QStringLiteral("文字");
    const QString text = lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    QPlainTextEdit right(text, &window), left(text, &window);
    for (QPlainTextEdit* column : {&right, &left}) {
        column->setFont(face(ming, 12));
        column->setFrameShape(QFrame::NoFrame);
        column->moveCursor(QTextCursor::End);
    }
    right.setGeometry(315, 120, 105, 217);
    left.setGeometry(59, 128, 105, 241);

    window.show();
    return app.exec();
}
