#ifndef ENGLISHTRANSLATION_H
#define ENGLISHTRANSLATION_H

#include <QCoreApplication>
#include <QString>
#include <QTranslator>

// Shows the application in English while it lives, as the language menu
// would. By default it loads the translation embedded in the application's
// library; tests that link only a part of it pass a compiled .qm file.
class EnglishTranslation
{
public:
    explicit EnglishTranslation(const QString &qmFile = embedded())
        : loaded(translator.load(qmFile) && QCoreApplication::installTranslator(&translator))
    {
    }
    EnglishTranslation(const EnglishTranslation &) = delete;
    EnglishTranslation &operator=(const EnglishTranslation &) = delete;

    bool isLoaded() const { return loaded; }
    // Back to the Chinese source texts before the end of the scope.
    void remove() { QCoreApplication::removeTranslator(&translator); }

private:
    static QString embedded()
    {
        // The resource lives in a static library: pull it in.
        Q_INIT_RESOURCE(translations);
        return QStringLiteral(":/Velmoro_en_001.qm");
    }

    QTranslator translator;
    bool loaded;
};

#endif // ENGLISHTRANSLATION_H
