#ifndef LINKPAGE_H
#define LINKPAGE_H

#include <QString>

// What the main window needs of a link page, whatever its kind.
class LinkPage
{
public:
    virtual ~LinkPage() = default;

    virtual bool isLinkOpen() const = 0;
    // Closes the link and gives up any reconnecting; a closed link stays closed.
    virtual void closeLink() = 0;
    // One line for the status bar: the open link, or what the page waits for;
    // empty when there is nothing to show.
    virtual QString statusText() const = 0;
    // The style sheet of that line; replied: the radar answered over this link
    // within the last two seconds.
    virtual QString statusStyle(bool replied) const = 0;

protected:
    static QString replyStyle(bool replied)
    {
        return replied ? QStringLiteral("color: green") : QStringLiteral("color: red");
    }
};

#endif // LINKPAGE_H
