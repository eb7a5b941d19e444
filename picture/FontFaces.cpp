/*
 * Maps Windows font face names and logical-font character sets to installed families and code
 * pages. faceStandIns builds one table on its first call. findFaceStandIn and faceStandInWithin
 * search that table in order and return pointers into it, which stay valid for the program's life
 * because the table is a function-local static. charsetFamily and charsetCodec are plain switches
 * on the charset number and share no state.
 */
#include "picture/FontFaces.h"

namespace picture {

namespace {

FaceStandIn cjkFace(const char16_t* face, const char* family) {
    return {QString::fromUtf16(face),
            {QString::fromLatin1(family)},
            QFont::Normal,
            QFont::Unstretched,
            true};
}

} // namespace

const QList<FaceStandIn>& faceStandIns() {
    // The families come from fonts-arphic-uming, fonts-noto-cjk and fonts-dejavu.
    // 宋体 is a Ming face whose -12 pixel lines are 12 pixels high; AR PL UMing
    // has the same metrics, and Noto Serif CJK SC fills in what it lacks.
    static const QStringList ming{QStringLiteral("AR PL UMing CN"),
                                  QStringLiteral("Noto Serif CJK SC")};
    // Order matters here: faceStandInWithin returns the first entry whose name the face contains.
    // For example, "NSimSun-ExtB" contains both "SimSun" and "NSimSun", so the earlier SimSun
    // entry wins and gives the two-family Ming list.
    static const QList<FaceStandIn> faces{
        {QStringLiteral("宋体"), ming, QFont::Normal, QFont::Unstretched, true},
        {QStringLiteral("SimSun"), ming, QFont::Normal, QFont::Unstretched, true},
        {QStringLiteral("Impact"),
         {QStringLiteral("DejaVu Sans Condensed")},
         QFont::Bold,
         QFont::Unstretched,
         false},
        {QStringLiteral("MS Sans Serif"),
         {QStringLiteral("DejaVu Sans")},
         QFont::Normal,
         QFont::Unstretched,
         false},
        cjkFace(u"新宋体", "Noto Serif CJK SC"),
        cjkFace(u"NSimSun", "Noto Serif CJK SC"),
        cjkFace(u"楷体", "Noto Serif CJK SC"),
        cjkFace(u"KaiTi", "Noto Serif CJK SC"),
        cjkFace(u"仿宋", "Noto Serif CJK SC"),
        cjkFace(u"FangSong", "Noto Serif CJK SC"),
        cjkFace(u"黑体", "Noto Sans CJK SC"),
        cjkFace(u"SimHei", "Noto Sans CJK SC"),
        cjkFace(u"微软雅黑", "Noto Sans CJK SC"),
        cjkFace(u"Microsoft YaHei", "Noto Sans CJK SC"),
        cjkFace(u"新細明體", "Noto Serif CJK TC"),
        cjkFace(u"細明體", "Noto Serif CJK TC"),
        cjkFace(u"PMingLiU", "Noto Serif CJK TC"),
        cjkFace(u"MingLiU", "Noto Serif CJK TC"),
        cjkFace(u"Microsoft JhengHei", "Noto Sans CJK TC"),
        cjkFace(u"明朝", "Noto Serif CJK JP"),
        cjkFace(u"Mincho", "Noto Serif CJK JP"),
        cjkFace(u"ゴシック", "Noto Sans CJK JP"),
        cjkFace(u"MS Gothic", "Noto Sans CJK JP"),
        cjkFace(u"MS PGothic", "Noto Sans CJK JP"),
        cjkFace(u"MS UI Gothic", "Noto Sans CJK JP"),
        cjkFace(u"メイリオ", "Noto Sans CJK JP"),
        cjkFace(u"Meiryo", "Noto Sans CJK JP"),
        cjkFace(u"굴림", "Noto Sans CJK KR"),
        cjkFace(u"Gulim", "Noto Sans CJK KR"),
        cjkFace(u"돋움", "Noto Sans CJK KR"),
        cjkFace(u"Dotum", "Noto Sans CJK KR"),
        cjkFace(u"바탕", "Noto Serif CJK KR"),
        cjkFace(u"Batang", "Noto Serif CJK KR"),
        cjkFace(u"Malgun Gothic", "Noto Sans CJK KR"),
    };
    return faces;
}

// This is a linear, case-insensitive scan that stops at the first match. If a name appeared twice,
// the earlier entry would win.
const FaceStandIn* findFaceStandIn(QStringView face) {
    for (const FaceStandIn& s : faceStandIns())
        if (face.compare(s.face, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const FaceStandIn* faceStandInWithin(QStringView face) {
    if (const FaceStandIn* exact = findFaceStandIn(face))
        return exact;
    // This loop runs only when no exact name matches. For example, "ＭＳ 明朝" finds the 明朝 entry
    // because it contains that name.
    for (const FaceStandIn& s : faceStandIns())
        if (face.contains(s.face, Qt::CaseInsensitive))
            return &s;
    return nullptr;
}

// Only the four CJK charsets have a family. Every other value, including Ansi, Default and Symbol,
// gets an empty string.
QString charsetFamily(int charset) {
    switch (charset) {
    case ShiftJisCharset:
        return QStringLiteral("Noto Sans CJK JP");
    case HangulCharset:
        return QStringLiteral("Noto Sans CJK KR");
    case Gb2312Charset:
        return QStringLiteral("Noto Serif CJK SC");
    case ChineseBig5Charset:
        return QStringLiteral("Noto Sans CJK TC");
    default:
        return {};
    }
}

// Any charset not listed, such as Ansi, Default or Symbol, falls back to windows-1252, so the
// result is never null.
const char* charsetCodec(int charset) {
    switch (charset) {
    case ShiftJisCharset:
        return "Shift_JIS";
    case HangulCharset:
        return "EUC-KR";
    case Gb2312Charset:
        return "GBK";
    case ChineseBig5Charset:
        return "Big5";
    case GreekCharset:
        return "windows-1253";
    case TurkishCharset:
        return "windows-1254";
    case HebrewCharset:
        return "windows-1255";
    case ArabicCharset:
        return "windows-1256";
    case BalticCharset:
        return "windows-1257";
    case RussianCharset:
        return "windows-1251";
    case EastEuropeCharset:
        return "windows-1250";
    default:
        return "windows-1252";
    }
}

} // namespace picture
