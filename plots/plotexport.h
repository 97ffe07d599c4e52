#ifndef PLOTEXPORT_H
#define PLOTEXPORT_H

#include <QList>
#include <QString>
#include <QTime>

#include <functional>

class QCustomPlot;
class QWidget;

// Saving what a plot window shows: pictures of its plots and, for the height
// window, its history as a table.
namespace PlotExport {

// The questions a plot window asks while saving, behind one seam so that
// tests can answer them without a person.
struct Prompts
{
    // Save-file chooser: the chosen path, or an empty text when cancelled.
    std::function<QString(QWidget *parent, const QString &caption, const QString &suggestedName,
                          const QString &filter)>
        chooseSaveFile;
    std::function<void(QWidget *parent, const QString &title, const QString &text)> warn;
};

// A modal file dialog (confirming overwrites) and a warning box.
Prompts dialogPrompts();

// The recording style of names: prefix, the time as "hh.mm.ss", suffix
// ("Height", 14:05:09, ".png" -> "Height.14.05.09.png").
QString suggestedName(const QString &prefix, const QTime &time, const QString &suffix);

// Draws the plots one above the other, each at its size on screen, into a PNG
// or, for a name ending in ".pdf" (any case), a vector PDF page of the same
// size. False when the file could not be written.
bool saveImage(const QList<QCustomPlot *> &plots, const QString &fileName);

// Asks where to save (caption and filter as given, the name suggested in the
// recording style with the current time) and hands the chosen name to write;
// a write that fails is shown as a warning. Nothing happens on cancel.
void saveAs(const Prompts &prompts, QWidget *parent, const QString &caption, const QString &prefix,
            const QString &suffix, const std::function<bool(const QString &fileName)> &write);

} // namespace PlotExport

#endif // PLOTEXPORT_H
