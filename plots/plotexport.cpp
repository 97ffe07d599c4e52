/*
 * Saves plot windows to files. saveAs builds the filter and a suggested name, asks for a file
 * through the Prompts functions, hands the chosen name to the caller's write function and warns
 * when it fails. saveImage is such a write function: it stacks the plots top to bottom into one
 * PNG image or one PDF page. dialogPrompts supplies the Qt file dialog and message box as those
 * Prompts.
 */
#include "plotexport.h"

#include <qcustomplot.h>

#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace PlotExport {

Prompts dialogPrompts()
{
    Prompts prompts;
    prompts.chooseSaveFile = [](QWidget *parent, const QString &caption, const QString &suggestedName,
                                const QString &filter) {
        return QFileDialog::getSaveFileName(parent, caption, suggestedName, filter);
    };
    prompts.warn = [](QWidget *parent, const QString &title, const QString &text) {
        QMessageBox::warning(parent, title, text);
    };
    return prompts;
}

QString suggestedName(const QString &prefix, const QTime &time, const QString &suffix)
{
    return prefix + QLatin1Char('.') + time.toString(QStringLiteral("hh.mm.ss")) + suffix;
}

bool saveImage(const QList<QCustomPlot *> &plots, const QString &fileName)
{
    // The canvas is as wide as the widest plot and as tall as all of them together: 800x300 over
    // 600x200 gives 800x500, with the narrower plot's right side left blank.
    int width = 0;
    int height = 0;
    for (const QCustomPlot *plot : plots) {
        width = qMax(width, plot->width());
        height += plot->height();
    }
    // An empty list, or plots of zero size, writes no file and reports failure.
    if (width <= 0 || height <= 0)
        return false;

    // Only a ".pdf" ending picks PDF; every other name is written as PNG data whatever its suffix.
    if (fileName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        QPdfWriter writer(fileName);
        // One point per pixel: the page has the size the plots have on screen.
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QSizeF(width, height), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QCPPainter painter;
        if (!painter.begin(&writer))
            return false;
        // Both modes are set, so the plots are drawn as vector shapes and not from cached pixmaps.
        painter.setMode(QCPPainter::pmVectorized);
        painter.setMode(QCPPainter::pmNoCaching);
        int top = 0;
        for (QCustomPlot *plot : plots) {
            painter.save();
            // Each plot is moved down by the heights of the plots drawn above it.
            painter.translate(0, top);
            plot->toPainter(&painter, plot->width(), plot->height());
            painter.restore();
            top += plot->height();
        }
        // A failure to finish the PDF is reported as a failed save.
        return painter.end();
    }

    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    int top = 0;
    for (QCustomPlot *plot : plots) {
        painter.drawPixmap(0, top, plot->toPixmap(plot->width(), plot->height()));
        top += plot->height();
    }
    painter.end();
    return image.save(fileName, "PNG");
}

void saveAs(const Prompts &prompts, QWidget *parent, const QString &caption, const QString &prefix,
            const QString &suffix, const std::function<bool(const QString &fileName)> &write)
{
    // The filter comes from the suffix without its dot, in capitals: ".png" gives "PNG (*.png)".
    const QString filter = suffix.mid(1).toUpper() + QStringLiteral(" (*") + suffix + QLatin1Char(')');
    const QString fileName =
        prompts.chooseSaveFile(parent, caption, suggestedName(prefix, QTime::currentTime(), suffix), filter);
    // An empty name means the chooser was cancelled: nothing is written and no warning is shown.
    if (fileName.isEmpty())
        return;
    // The warning uses the caption as its title and names the file that could not be written.
    if (!write(fileName))
        prompts.warn(parent, caption, QCoreApplication::translate("PlotExport", "无法写入文件 %1").arg(fileName));
}

} // namespace PlotExport
