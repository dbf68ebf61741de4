// The codec keeps its converters between calls: each call must still convert on its own,
// whatever the calls before it met.
#include <QtTest>
#include <string>

#include "ui/program/TextCodec.h"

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
    }

    void copiesAndAssignmentsConvertAsTheirSource() {
        TextCodec codec;
        QVERIFY(!codec.CanEncode(QStringLiteral("ж")));
        codec = TextCodec(TextCodec::Encoding::Utf8);
        QCOMPARE(codec.Encode(QStringLiteral("ж")), std::optional<std::string>("\xd0\xb6"));
        QCOMPARE(codec.Decode("\xc5\xbe"), QStringLiteral("ž"));
        const TextCodec copy(codec);
        QCOMPARE(copy.Decode("\xc5\xbe"), QStringLiteral("ž"));
        codec = TextCodec(TextCodec::Encoding::Cp1250);
        QVERIFY(!codec.CanEncode(QStringLiteral("ж")));
        QCOMPARE(codec.Decode("\x9e"), QStringLiteral("ž"));
        QVERIFY(copy.CanEncode(QStringLiteral("ж")));
    }
};

QTEST_MAIN(TextCodecTest)
#include "text_codec_test.moc"
