#include "ui/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QTranslator>

#include "lomtrak_version.h"

namespace lomtrak::ui {

namespace {

// QCommandLineParser writes its headings and errors in English unless a translator answers;
// this one knows just those texts, so the whole help reads in Czech like the program.
class ParserTexts final : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                      int /*n*/) const override {
        if (qstrcmp(context, "QCommandLineParser") != 0) return {};
        static const QHash<QByteArray, QString> czech = {
            {"Usage: %1", QStringLiteral("Použití: %1")},
            {"[options]", QStringLiteral("[volby]")},
            {"Options:", QStringLiteral("Volby:")},
            {"Arguments:", QStringLiteral("Argumenty:")},
            {"Unknown option '%1'.", QStringLiteral("Neznámá volba „%1“.")},
            {"Unknown options: %1.", QStringLiteral("Neznámé volby: %1.")},
            {"Missing value after '%1'.", QStringLiteral("Chybí hodnota za „%1“.")},
            {"Unexpected value after '%1'.", QStringLiteral("Nečekaná hodnota za „%1“.")},
        };
        return czech.value(QByteArray(sourceText));
    }
};

// Installed for the lifetime of one parse only.
class ScopedTranslator {
public:
    explicit ScopedTranslator(QTranslator* translator) : translator_(translator) {
        QCoreApplication::installTranslator(translator_);
    }
    ~ScopedTranslator() { QCoreApplication::removeTranslator(translator_); }
    ScopedTranslator(const ScopedTranslator&) = delete;
    ScopedTranslator& operator=(const ScopedTranslator&) = delete;

private:
    QTranslator* translator_;
};

}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments, const QString& workingDir) {
    ParserTexts texts;
    ScopedTranslator scope(&texts);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(LOMTRAK_DESCRIPTION));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Vypíše tuto nápovědu a skončí."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Vypíše verzi programu a skončí."));
    const QCommandLineOption userData(
        QStringLiteral("user-data"),
        QStringLiteral("Pracuje ve vlastní datové složce uživatele (seznam Data/vkl.ini v ní "
                       "vznikne při prvním spuštění jako kopie vzorového seznamu)."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(userData);
    parser.addPositionalArgument(
        QStringLiteral("SOUBOR"),
        QStringLiteral("Datový soubor, který se otevře. Bez něj se otevře Data/vkl.ini v "
                       "pracovní složce."),
        QStringLiteral("[SOUBOR]"));

    CommandLine result;
    const QString helpHint = QStringLiteral("Nápovědu vypíše: lomtrak --help");
    if (!parser.parse(arguments)) {
        result.action = CommandLine::Action::Fail;
        result.text = parser.errorText() + u'\n' + helpHint + u'\n';
        return result;
    }
    if (parser.isSet(help)) {
        result.action = CommandLine::Action::ShowHelp;
        result.text = parser.helpText();
        return result;
    }
    if (parser.isSet(version)) {
        result.action = CommandLine::Action::ShowVersion;
        result.text = QStringLiteral(LOMTRAK_NAME " " LOMTRAK_VERSION "\n");
        return result;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        result.action = CommandLine::Action::Fail;
        result.text = QStringLiteral("Zadejte nejvýše jeden soubor.\n") + helpHint + u'\n';
        return result;
    }
    result.userData = parser.isSet(userData);
    if (!files.isEmpty() && !files.first().isEmpty()) {
        result.file = QDir::cleanPath(QDir(workingDir).absoluteFilePath(files.first()));
    }
    return result;
}

}  // namespace lomtrak::ui
