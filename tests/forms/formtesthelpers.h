#ifndef FORMTESTHELPERS_H
#define FORMTESTHELPERS_H

#include <QByteArray>
#include <QCanBusFrame>
#include "basedialog.h"
#include "logcapture.h"
#include "paintheightform.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QList>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>

// Lets QSignalSpy and QVariant carry the frames the forms emit.
Q_DECLARE_METATYPE(QCanBusFrame)

// The height, validity, channel and device columns of each row of the height
// window's CSV export.
inline QStringList exportedHeights(const PaintHeightForm &plot)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("heights.csv"));
    QFile file(fileName);
    if (!plot.exportCsv(fileName) || !file.open(QIODevice::ReadOnly))
        return {QStringLiteral("export failed")};
    QStringList rows;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines.mid(1, lines.size() - 2))
        rows << QString::fromLatin1(line).section(QLatin1Char(','), 2);
    return rows;
}

// Bytes written as "4B 4C 3C ...".
inline QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// A configuration frame as the radar sends it: 4B 4C command length(LE) 00 00
// 00 payload, then the sum of all bytes before the checksum. Built here, apart
// from the code under test.
inline QByteArray radarFrame(quint8 command, const QByteArray &payload)
{
    const int length = 9 + payload.size();
    QByteArray frame = hex("4B4C");
    frame.append(char(command));
    frame.append(char(length & 0xFF));
    frame.append(char(length >> 8));
    frame.append(3, '\0');
    frame.append(payload);
    quint8 sum = 0;
    for (char byte : frame)
        sum = quint8(sum + quint8(byte));
    frame.append(char(sum));
    return frame;
}

inline quint8 byteSum(const QByteArray &bytes)
{
    quint8 sum = 0;
    for (char byte : bytes)
        sum = quint8(sum + quint8(byte));
    return sum;
}

inline QCanBusFrame canFrame(quint32 identifier, const QByteArray &payload)
{
    QCanBusFrame frame(QCanBusFrame::DataFrame);
    frame.setFrameId(identifier);
    frame.setPayload(payload);
    return frame;
}

// A widget of the device form's own groups. Object names such as
// comboBoxCanBaudRate also occur in the link pages, so the link group is skipped.
template <class T>
T *formWidget(QWidget &form, const char *name)
{
    const auto groups = form.findChildren<QGroupBox *>(QString(), Qt::FindDirectChildrenOnly);
    for (QGroupBox *group : groups) {
        if (group->objectName() == QLatin1String("groupBox"))
            continue;
        if (T *widget = group->findChild<T *>(QLatin1String(name)))
            return widget;
    }
    return nullptr;
}

// What a device form sends, as the link pages would see it.
struct Traffic
{
    explicit Traffic(QObject *form)
        : serial(form, SIGNAL(sendData(QByteArray)))
        , can(form, SIGNAL(sendCanFrame(QCanBusFrame)))
        , reports(form, SIGNAL(reportMessage(QString)))
    {
    }

    QList<QByteArray> serialFrames() const
    {
        QList<QByteArray> frames;
        for (const QList<QVariant> &call : serial)
            frames << call.at(0).toByteArray();
        return frames;
    }

    // Each CAN frame as "id:payload" in lower-case hexadecimal, e.g. "30b:2c01".
    QStringList canFrames() const
    {
        QStringList frames;
        for (const QList<QVariant> &call : can) {
            const auto frame = call.at(0).value<QCanBusFrame>();
            frames << QString::number(frame.frameId(), 16) + QLatin1Char(':')
                          + QString::fromLatin1(frame.payload().toHex());
        }
        return frames;
    }

    QStringList reportTexts() const
    {
        QStringList texts;
        for (const QList<QVariant> &call : reports)
            texts << call.at(0).toString();
        return texts;
    }

    void clear()
    {
        serial.clear();
        can.clear();
        reports.clear();
    }

    QSignalSpy serial;
    QSignalSpy can;
    QSignalSpy reports;
};

// Puts a value into a field of a shown form as a user would: typed over its
// text (an empty value erases it). "unselected" leaves a combo box without a
// choice, as a radar's reply with an index beyond the list does; "set:" and a
// text sets a line edit's text as the program would.
inline void enterValue(QWidget *field, const QString &value)
{
    if (value == QLatin1String("unselected")) {
        qobject_cast<QComboBox *>(field)->setCurrentIndex(-1);
        return;
    }
    if (value.startsWith(QLatin1String("set:"))) {
        qobject_cast<QLineEdit *>(field)->setText(value.mid(4));
        return;
    }
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    if (value.isEmpty())
        QTest::keyClick(field, Qt::Key_Backspace);
    else
        QTest::keyClicks(field, value);
}

// The text a spin box or line edit shows.
inline QString fieldText(const QWidget *field)
{
    if (auto *spinBox = qobject_cast<const QAbstractSpinBox *>(field))
        return spinBox->text();
    return qobject_cast<const QLineEdit *>(field)->text();
}

// A field holding no value the radar takes has a red frame drawn over it.
inline bool hasRedFrame(const QWidget *field)
{
    const auto *frame = field->findChild<QWidget *>(QStringLiteral("redFrame"), Qt::FindDirectChildrenOnly);
    return frame && !frame->isHidden() && frame->geometry() == field->rect();
}

// Opens the form's serial page on path at rate, as a user would.
inline bool connectSerial(BaseDialog &form, const QString &path, const QString &rate = QStringLiteral("115200"))
{
    form.showComPage();
    form.comForm.findChild<QComboBox *>(QStringLiteral("comboBoxComPortNum"))->setCurrentText(path);
    form.comForm.findChild<QComboBox *>(QStringLiteral("comboBoxComPortBaud"))->setCurrentText(rate);
    form.comForm.findChild<QPushButton *>(QStringLiteral("pushButtonComPotConnect"))->click();
    return form.comForm.serialPort.isOpen();
}

// Polls the radar once a second until done holds, for at most 20 s.
inline bool pollUntil(BaseDialog &form, const std::function<bool()> &done)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        QMetaObject::invokeMethod(&form.controller->pollTimer, "timeout");
        if (QTest::qWaitFor(done, 1000))
            return true;
    }
    return false;
}

#endif // FORMTESTHELPERS_H
