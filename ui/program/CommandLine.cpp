/*
 * Turns the program's arguments into a CommandLine that tells the caller what to do; nothing is
 * printed and the program is not ended here. ParseCommandLine installs the Czech parser texts,
 * registers the options, parses, and then answers with an error, the help, the version or a file
 * to open. The first case that applies wins, so the order of the checks is part of the behaviour.
 */
#include "ui/program/CommandLine.h"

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
    // A QTranslator without a loaded file counts as empty, but this one has texts all the same.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                      int /*n*/) const override {
        if (qstrcmp(context, "QCommandLineParser") != 0) return {};
        // The keys must match Qt's source texts exactly. Qt fills in %1 after the lookup, so each
        // translation has to keep it: for --foo the user reads "Neznámá volba „foo“.".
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
        // A text not listed gives a null string, which lets Qt go on to other translators and
        // finally to the English source.
        return czech.value(QByteArray(sourceText));
    }
};

// Installed for the lifetime of one parse only.
class ScopedTranslator {
public:
    // The translator is not owned and must outlive this object.
    explicit ScopedTranslator(QTranslator* translator) : translator_(translator) {
        QCoreApplication::installTranslator(translator_);
    }
    ~ScopedTranslator() { QCoreApplication::removeTranslator(translator_); }
    ScopedTranslator(const ScopedTranslator&) = delete;
    ScopedTranslator& operator=(const ScopedTranslator&) = delete;

private:
    QTranslator* translator_;
};

// The program's options and its one argument.
struct Options {
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Vypíše tuto nápovědu a skončí.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Vypíše verzi programu a skončí.")};
    QCommandLineOption userData{
        QStringLiteral("user-data"),
        QStringLiteral("Pracuje ve vlastní datové složce uživatele (seznam Data/vkl.ini v ní "
                       "vznikne při prvním spuštění jako kopie vzorového seznamu).")};

    void AddTo(QCommandLineParser& parser) const {
        parser.setApplicationDescription(QStringLiteral(LOMTRAK_DESCRIPTION));
        parser.addOption(help);
        parser.addOption(version);
        parser.addOption(userData);
        parser.addPositionalArgument(
            QStringLiteral("SOUBOR"),
            QStringLiteral("Datový soubor, který se otevře. Bez něj se otevře Data/vkl.ini v "
                           "pracovní složce."),
            QStringLiteral("[SOUBOR]"));
    }
};

CommandLine Answer(CommandLine::Action action, QString text) {
    CommandLine result;
    result.action = action;
    result.text = std::move(text);
    return result;
}

CommandLine Failure(const QString& what) {
    return Answer(CommandLine::Action::Fail,
                  what + QStringLiteral("\nNápovědu vypíše: lomtrak --help\n"));
}

}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments, const QString& workingDir) {
    ParserTexts texts;
    // Declared after `texts`, so it is destroyed first and Qt never holds a dead translator. It
    // stays to the end of the function because errorText() and helpText() translate when called.
    ScopedTranslator scope(&texts);
    QCommandLineParser parser;
    const Options options;
    options.AddTo(parser);

    // Comes before the help check: "--help --foo" is a failure, while "--help a b" still shows the
    // help.
    if (!parser.parse(arguments)) return Failure(parser.errorText());
    if (parser.isSet(options.help)) {
        return Answer(CommandLine::Action::ShowHelp, parser.helpText());
    }
    if (parser.isSet(options.version)) {
        return Answer(CommandLine::Action::ShowVersion,
                      QStringLiteral(LOMTRAK_NAME " " LOMTRAK_VERSION "\n"));
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) return Failure(QStringLiteral("Zadejte nejvýše jeden soubor."));

    CommandLine result;
    result.userData = parser.isSet(options.userData);
    // An empty argument counts as none, leaving `file` empty.
    if (!files.isEmpty() && !files.first().isEmpty()) {
        // With working folder /home/u, "../a.ini" becomes "/home/a.ini"; an absolute path ignores
        // the folder. Only the text is worked on, so a file that does not exist passes.
        result.file = QDir::cleanPath(QDir(workingDir).absoluteFilePath(files.first()));
    }
    return result;
}

}  // namespace lomtrak::ui
