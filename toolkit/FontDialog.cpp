#include "toolkit/FontDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>
#include <array>

namespace toolkit {

namespace {

struct NamedColor {
    const char* name;
    QRgb rgb;
};

// The sixteen standard colours of the colour list.
constexpr std::array kColors{
    NamedColor{"Black", 0x000000}, NamedColor{"Maroon", 0x800000},  NamedColor{"Green", 0x008000},
    NamedColor{"Olive", 0x808000}, NamedColor{"Navy", 0x000080},    NamedColor{"Purple", 0x800080},
    NamedColor{"Teal", 0x008080},  NamedColor{"Gray", 0x808080},    NamedColor{"Silver", 0xC0C0C0},
    NamedColor{"Red", 0xFF0000},   NamedColor{"Lime", 0x00FF00},    NamedColor{"Yellow", 0xFFFF00},
    NamedColor{"Blue", 0x0000FF},  NamedColor{"Fuchsia", 0xFF00FF}, NamedColor{"Aqua", 0x00FFFF},
    NamedColor{"White", 0xFFFFFF},
};

struct Script {
    const char* name;
    int charset;
};

// The scripts a font can be set in, by the character set stored with it.
constexpr std::array kScripts{
    Script{"Western", picture::AnsiCharset},
    Script{"Central European", picture::EastEuropeCharset},
    Script{"Cyrillic", picture::RussianCharset},
    Script{"Greek", picture::GreekCharset},
    Script{"Turkish", picture::TurkishCharset},
    Script{"Baltic", picture::BalticCharset},
    Script{"Hebrew", picture::HebrewCharset},
    Script{"Arabic", picture::ArabicCharset},
    Script{"Chinese GB2312", picture::Gb2312Charset},
    Script{"Chinese Big5", picture::ChineseBig5Charset},
    Script{"Japanese", picture::ShiftJisCharset},
    Script{"Hangul", picture::HangulCharset},
    Script{"Symbol", picture::SymbolCharset},
};

QIcon swatch(const QColor& color) {
    QPixmap pixmap(16, 12);
    pixmap.fill(color);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return QIcon(pixmap);
}

} // namespace

FontDialog::FontDialog(QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("FontDialog1"));
    setWindowTitle(tr("Font"));
}

// The chooser lists every font family of the machine; it is made the first
// time the dialog is used rather than with the main window.
void FontDialog::build() const {
    if (m_chooser)
        return;
    auto* self = const_cast<FontDialog*>(this);
    m_chooser = new QFontDialog(self);
    m_colors = new QComboBox(self);
    m_scripts = new QComboBox(self);
    // The chooser is embedded as a plain widget; our buttons close the dialog.
    m_chooser->setWindowFlags(Qt::Widget);
    m_chooser->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    m_chooser->setSizeGripEnabled(false);

    for (const auto& c : kColors)
        m_colors->addItem(swatch(QColor(c.rgb)), tr(c.name), QColor(c.rgb));
    m_colors->setObjectName(QStringLiteral("ColorBox"));

    auto* colorRow = new QHBoxLayout;
    auto* colorLabel = new QLabel(tr("&Colour:"), self);
    colorLabel->setBuddy(m_colors);
    colorRow->addWidget(colorLabel);
    colorRow->addWidget(m_colors);
    colorRow->addStretch();

    for (const auto& script : kScripts)
        m_scripts->addItem(tr(script.name), script.charset);
    m_scripts->setObjectName(QStringLiteral("ScriptBox"));
    auto* scriptLabel = new QLabel(tr("Sc&ript:"), self);
    scriptLabel->setBuddy(m_scripts);
    colorRow->addWidget(scriptLabel);
    colorRow->addWidget(m_scripts);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, self);
    connect(buttons, &QDialogButtonBox::accepted, self, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, self, &QDialog::reject);

    auto* layout = new QVBoxLayout(self);
    layout->addWidget(m_chooser);
    layout->addLayout(colorRow);
    layout->addWidget(buttons);
    m_chooser->setVisible(true);
}

QFontDialog* FontDialog::fontChooser() const {
    build();
    return m_chooser;
}

QComboBox* FontDialog::colorBox() const {
    build();
    return m_colors;
}

QComboBox* FontDialog::scriptBox() const {
    build();
    return m_scripts;
}

void FontDialog::setFontRecord(const FontRecord& font) {
    build();
    m_seed = font;
    // The chooser works in points; the design is at 96 pixels per inch.
    QFont qfont = font.toQFont();
    if (qfont.pixelSize() > 0)
        qfont.setPointSizeF(qfont.pixelSize() * 72.0 / 96.0);
    m_chooser->setCurrentFont(qfont);
    // What the chooser shows for the font: a stand-in family where the face
    // is not installed ("宋体" shows as its stand-in), and that family's style.
    const QFont shown = m_chooser->currentFont();
    m_seedFamily = shown.family();
    m_seedStyle = shown.styleName();
    int index = m_colors->findData(font.color);
    if (index < 0) {
        m_colors->addItem(swatch(font.color), font.color.name(), font.color);
        index = m_colors->count() - 1;
    }
    m_colors->setCurrentIndex(index);
    // The font's own character set is offered even where it names no script
    // of the list (DEFAULT_CHARSET), so that OK keeps it.
    int script = m_scripts->findData(font.charset);
    if (script < 0) {
        m_scripts->addItem(tr("Charset %1").arg(font.charset), font.charset);
        script = m_scripts->count() - 1;
    }
    m_scripts->setCurrentIndex(script);
}

FontRecord FontDialog::fontRecord() const {
    build();
    const QFont chosen = m_chooser->currentFont();
    FontRecord record = FontRecord::fromQFont(chosen, m_colors->currentData().value<QColor>(),
                                              m_scripts->currentData().toInt());
    if (chosen.family() == m_seedFamily) {
        // The face was left as it was: the font keeps its own face name, not
        // the name of the family that stands in for it, and its own weight and
        // slant unless another style was picked.
        record.face = m_seed.face;
        if (chosen.styleName() == m_seedStyle) {
            record.bold = m_seed.bold;
            record.italic = m_seed.italic;
        }
    }
    return record;
}

bool FontDialog::execute(FontRecord& font) {
    setFontRecord(font);
    if (exec() != QDialog::Accepted)
        return false;
    font = fontRecord();
    return true;
}

} // namespace toolkit
