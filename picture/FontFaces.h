#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace picture {

// Character sets of a logical font, as fonts and metafiles store them.
enum Charset : int {
    AnsiCharset = 0,
    DefaultCharset = 1,
    SymbolCharset = 2,
    ShiftJisCharset = 128,
    HangulCharset = 129,
    Gb2312Charset = 134,
    ChineseBig5Charset = 136,
    GreekCharset = 161,
    TurkishCharset = 162,
    HebrewCharset = 177,
    ArabicCharset = 178,
    BalticCharset = 186,
    RussianCharset = 204,
    EastEuropeCharset = 238,
};

// An installed face (with its fallbacks) that shows text set in a Windows
// face which is not installed here.
struct FaceStandIn {
    QString face;         // the Windows face name
    QStringList families; // installed families, preferred first, then fallbacks
    QFont::Weight weight; // Impact is a heavy face; its stand-in is made bold
    int stretch;
    bool cjk; // a face for Chinese, Japanese or Korean text
};

// Every face with a stand-in.
const QList<FaceStandIn>& faceStandIns();

// The stand-in of exactly this face (case-insensitive), or null.
const FaceStandIn* findFaceStandIn(QStringView face);

// Like findFaceStandIn, but a face that only contains a known name ("ＭＳ 明朝",
// "SimSun-ExtB") finds that name's stand-in when no exact one exists.
const FaceStandIn* faceStandInWithin(QStringView face);

// The family that shows text in a CJK character set when the face itself
// says nothing; empty for the other character sets.
QString charsetFamily(int charset);

// The code page of 8-bit text in a character set (a name QStringDecoder knows).
const char* charsetCodec(int charset);

} // namespace picture
