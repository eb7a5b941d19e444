#include "toolkit/dialogs/FontDialog.h"

#include "toolkit/core/QtInternals.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>
#include <array>
#include <cstdlib>
#include <utility>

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

// Return or Enter without modifiers (Enter is on the keypad).
bool plainReturn(const QKeyEvent* event) {
    const bool plain = event->modifiers() == Qt::NoModifier ||
                       (event->modifiers() == Qt::KeypadModifier && event->key() == Qt::Key_Enter);
    return plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter);
}

// Qt's font chooser, embedded in our dialog as a plain widget. A dialog of
// its own would close itself on Escape, or on Return in its face and style
// lists, and leave our dialog without lists; here those keys end the whole
// font dialog instead, as Cancel and OK do.
class EmbeddedChooser : public QFontDialog {
public:
    explicit EmbeddedChooser(QDialog* owner)
        : QFontDialog(owner)
        , m_owner(owner) {}

    void done(int result) override {
        // The chooser itself stays shown: only the dialog around it closes.
        if (result == QDialog::Accepted)
            m_owner->accept();
        else
            m_owner->reject();
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (plainReturn(event)) {
            accept();
            return;
        }
        QFontDialog::keyPressEvent(event);
    }

private:
    QDialog* m_owner;
};

bool upright(const QString& family, const QString& style) {
    return QFontDatabase::font(family, style, 12).style() == QFont::StyleNormal;
}

// The style a face change falls back to where the new face lacks the current
// one: upright, of the weight nearest to regular, neither condensed nor wide.
QString regularStyle(const QString& family) {
    QString best;
    int bestScore = 0;
    for (const QString& style : QFontDatabase::styles(family)) {
        if (!upright(family, style))
            continue;
        const bool narrowOrWide = style.contains(QLatin1String("Condensed")) ||
                                  style.contains(QLatin1String("Expanded")) ||
                                  style.contains(QLatin1String("Narrow")) ||
                                  style.contains(QLatin1String("Wide"));
        const int score = std::abs(QFontDatabase::weight(family, style) - QFont::Normal) * 2 +
                          (narrowOrWide ? 1 : 0);
        if (best.isEmpty() || score < bestScore) {
            best = style;
            bestScore = score;
        }
    }
    return best;
}

// Whether `picked` is what the chooser offers for `previous` in a face that
// lacks it under its own name (the same slant or weight named otherwise).
bool sameStyleNamedOtherwise(QString previous, const QString& picked) {
    for (const auto& [a, b] : {std::pair{"Italic", "Oblique"}, std::pair{"Oblique", "Italic"},
                               std::pair{"Regular", "Normal"}, std::pair{"Normal", "Regular"}}) {
        if (previous.contains(QLatin1String(a)))
            return QString(previous).replace(QLatin1String(a), QLatin1String(b)) == picked;
    }
    return false;
}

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
    m_chooser = new EmbeddedChooser(self);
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
    connect(m_chooser, &QFontDialog::currentFontChanged, self, &FontDialog::chooserChanged);
    // The chooser's labels name its fields, not the lists beside them, where
    // the dialog opens: a screen reader names the lists by these.
    const auto lists = qtInternals::children<QListView>(*m_chooser, 3, "the font dialog's lists");
    const QString names[] = {tr("Font"), tr("Font style"), tr("Size")};
    for (qsizetype i = 0; i < lists.size() && i < 3; ++i)
        lists[i]->setAccessibleName(names[i]);
}

// A face picked without touching the style keeps the style where the new
// face has it; otherwise the chooser would take the first style the face
// lists, which may well be slanted, and the face's upright regular style is
// taken instead.
void FontDialog::chooserChanged(const QFont& font) {
    const QString family = font.family();
    const QString style = font.styleName();
    if (m_seeding)
        return; // the font the dialog opens on is shown as it is
    if (family == m_shownFamily) {
        m_shownStyle = style;
        return;
    }
    const QString previous = m_shownStyle;
    m_shownFamily = family;
    m_shownStyle = style;
    const QStringList styles = QFontDatabase::styles(family);
    if (styles.isEmpty() || styles.contains(previous) || style != styles.first() ||
        sameStyleNamedOtherwise(previous, style))
        return;
    const QString regular = regularStyle(family);
    if (regular.isEmpty() || regular == style)
        return;
    auto* styleList =
        qtInternals::children<QListView>(*m_chooser, 3, "the font dialog's lists").value(1);
    if (!styleList)
        return;
    const QModelIndexList found = styleList->model()->match(
        styleList->model()->index(0, 0), Qt::DisplayRole, regular, 1, Qt::MatchExactly);
    if (!found.isEmpty())
        styleList->setCurrentIndex(found.first());
}

QListView* FontDialog::faceList() const {
    build();
    // The chooser's lists are, in order, those of the faces, styles and sizes.
    return qtInternals::children<QListView>(*m_chooser, 3, "the font dialog's lists").value(0);
}

void FontDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // Opens on the face list, at the face it shows, wherever the focus was
    // when the dialog last closed.
    QListView* faces = faceList();
    if (!faces)
        return; // Qt's chooser is laid out otherwise: it keeps its own focus
    faces->setFocus(Qt::OtherFocusReason);
    // Scrolled to the face once the list has its size on screen.
    QTimer::singleShot(0, faces, [faces] {
        faces->scrollTo(faces->currentIndex(), QAbstractItemView::PositionAtCenter);
    });
}

void FontDialog::keyPressEvent(QKeyEvent* event) {
    // What reaches the dialog itself comes from a control that has no use for
    // the key (the closed colour or script list); Return accepts there too.
    if (plainReturn(event)) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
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
    // Shown again in case anything hid it since the last time.
    m_chooser->setVisible(true);
    m_seeding = true;
    m_chooser->setCurrentFont(qfont);
    m_seeding = false;
    // What the chooser shows for the font: a stand-in family where the face
    // is not installed ("宋体" shows as its stand-in), and that family's style.
    const QFont shown = m_chooser->currentFont();
    m_seedFamily = shown.family();
    m_seedStyle = shown.styleName();
    m_shownFamily = m_seedFamily;
    m_shownStyle = m_seedStyle;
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
        } else if (record.toQFont().weight() > chosen.weight()) {
            // A lighter style than the stand-in's own weight (Impact's stand-in
            // is bold): only the family itself can show it.
            record.face = chosen.family();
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
