// The codec of the cells and the text view: exact both ways, refusing what it cannot store, and
// for code page 1250 the very characters the code page gives each byte.
#include <QStringDecoder>
#include <QStringEncoder>
#include <QtTest>
#include <string>

#include "ui/program/TextCodec.h"

using lomtrak::TextEncoding;
using lomtrak::ui::TextCodec;

class TextCodecTest : public QObject {
    Q_OBJECT

private slots:
    void refusesOnlyTheTextItCannotStore() {
        const TextCodec cp1250;
        QCOMPARE(cp1250.Encode(QStringLiteral("Žďár")),
                 std::optional<std::string>("\x8e\xef\xe1r"));
        QCOMPARE(cp1250.Encode(QStringLiteral("Москва")), std::nullopt);
        // A refusal does not stay with the codec.
        QCOMPARE(cp1250.Encode(QStringLiteral("ž")), std::optional<std::string>("\x9e"));
        QCOMPARE(cp1250.Decode("\x8e\xef\xe1r"), QStringLiteral("Žďár"));
        QCOMPARE(cp1250.Decode("\x9e"), QStringLiteral("ž"));
        QCOMPARE(cp1250.Encode(QString()), std::optional<std::string>(""));
        QCOMPARE(cp1250.Decode({}), QString());
        // Beyond U+FFFF, and half of such a pair.
        QCOMPARE(cp1250.Encode(QStringLiteral("a😀")), std::nullopt);
        QCOMPARE(cp1250.Encode(QString(QChar(0xD83D))), std::nullopt);

        const TextCodec utf8(TextEncoding::kUtf8);
        QCOMPARE(utf8.Encode(QStringLiteral("a😀")),
                 std::optional<std::string>("a\xf0\x9f\x98\x80"));
        QCOMPARE(utf8.Encode(QString(QChar(0xD83D))), std::nullopt);
    }

    void copiesAndAssignmentsConvertAsTheirSource() {
        TextCodec codec;
        QVERIFY(!codec.CanEncode(QStringLiteral("ж")));
        codec = TextCodec(TextEncoding::kUtf8);
        QCOMPARE(codec.Encode(QStringLiteral("ж")), std::optional<std::string>("\xd0\xb6"));
        QCOMPARE(codec.Decode("\xc5\xbe"), QStringLiteral("ž"));
        const TextCodec copy(codec);
        QCOMPARE(copy.Decode("\xc5\xbe"), QStringLiteral("ž"));
        codec = TextCodec(TextEncoding::kCp1250);
        QVERIFY(!codec.CanEncode(QStringLiteral("ж")));
        QCOMPARE(codec.Decode("\x9e"), QStringLiteral("ž"));
        QVERIFY(copy.CanEncode(QStringLiteral("ж")));
    }

    // Every byte reads as the character Qt's own windows-1250 converter (ICU) gives it, the five
    // unassigned bytes as the C1 controls of their numbers, and is written back as itself.
    void everyByteIsTheCodePagesCharacterAndComesBack() {
        const TextCodec codec;
        QStringDecoder reference("windows-1250", QStringDecoder::Flag::Stateless);
        QVERIFY(reference.isValid());
        std::string all;
        for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
        const QString text = codec.Decode(all);
        QCOMPARE(text.size(), 256);
        for (int byte = 0; byte < 256; ++byte) {
            const char one = static_cast<char>(byte);
            QCOMPARE(text.mid(byte, 1), QString(reference.decode(QByteArrayView(&one, 1))));
        }
        QCOMPARE(codec.Encode(text), std::optional<std::string>(all));
    }

    // Every character of the Basic Multilingual Plane is either written as the byte ICU writes
    // it or refused where ICU has no byte, never replaced. ICU alone drops U+FEFF (a zero-width
    // no-break space) without a word; the program refuses it like any other character the code
    // page lacks.
    void everyCharacterIsTheCodePagesByteOrRefused() {
        const TextCodec codec;
        int encoded = 0;
        for (int unit = 0; unit <= 0xFFFF; ++unit) {
            if (unit >= 0xD800 && unit < 0xE000) continue;  // surrogates: refused above
            const QString one(QChar(static_cast<char16_t>(unit)));
            QStringEncoder reference("windows-1250", QStringEncoder::Flag::Stateless);
            const QByteArray expected = reference.encode(one);
            const std::optional<std::string> bytes = codec.Encode(one);
            if (reference.hasError() || unit == 0xFEFF) {
                QVERIFY2(!bytes, qPrintable(QString::number(unit, 16)));
                continue;
            }
            ++encoded;
            QVERIFY2(bytes, qPrintable(QString::number(unit, 16)));
            QCOMPARE(QByteArray::fromStdString(*bytes), expected);
        }
        QCOMPARE(encoded, 256);
    }
};

QTEST_MAIN(TextCodecTest)
#include "text_codec_test.moc"
