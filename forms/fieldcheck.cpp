/*
 * A FieldCheck attaches to one input widget as its child and re-evaluates it whenever its text,
 * its selection or the language changes. It shows the result as a red overlay frame and as a
 * tooltip stating the accepted input. Acceptability is asked of the widget itself: a
 * RangeSpinBox's accepted range, a line edit's validator, or a combo box's selection.
 * firstUnacceptable walks a group in list order, and name builds the text a refused write shows
 * from the field's labels.
 */
#include "fieldcheck.h"

#include "hexnumbervalidator.h"
#include "rangespinbox.h"
#include "utf8limitvalidator.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

namespace {
// A red frame drawn over the field. Frames from style sheets cost a spin box
// its arrows and a combo box its drop-down look, and a spin box's own line
// edit draws none; this one leaves the field's look to its style.
class RedFrame : public QWidget
{
public:
    // Mouse events pass through so the field stays usable under the frame. The frame stays hidden
    // until refresh finds the field unacceptable.
    explicit RedFrame(QWidget *field)
        : QWidget(field)
    {
        setObjectName(QStringLiteral("redFrame"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    // The 2-pixel pen is centred on the drawn edge, so shrinking the rectangle by 1 on each side
    // keeps the stroke inside. A 100×24 field gets a frame from (1,1) to (99,23).
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(QPen(QColor(0xd0, 0, 0), 2));
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};
}

// As the field's child, the check is deleted with the field. Widgets of any other kind are not
// connected to a change signal: they are refreshed here and then only on a language change.
FieldCheck::FieldCheck(QWidget *field, const QList<const QLabel *> &fieldLabels)
    : QObject(field)
    , watched(field)
    , labels(fieldLabels)
{
    // textChanged also fires for typed text that is not yet a valid value.
    if (auto *spinBox = qobject_cast<QSpinBox *>(field))
        connect(spinBox, &QSpinBox::textChanged, this, &FieldCheck::refresh);
    else if (auto *lineEdit = qobject_cast<QLineEdit *>(field))
        connect(lineEdit, &QLineEdit::textChanged, this, &FieldCheck::refresh);
    else if (auto *comboBox = qobject_cast<QComboBox *>(field))
        connect(comboBox, qOverload<int>(&QComboBox::currentIndexChanged), this, &FieldCheck::refresh);
    // refresh runs once the frame exists, so a field that is already unacceptable shows its frame
    // and tooltip from the start.
    frame = new RedFrame(field);
    // The filter keeps the frame's size matched to the field's size.
    field->installEventFilter(this);
    refresh();
}

// A plain QSpinBox is not a RangeSpinBox, so it falls through to true like any widget of an
// unlisted kind.
bool FieldCheck::acceptable() const
{
    if (auto *spinBox = qobject_cast<const RangeSpinBox *>(watched))
        return spinBox->holdsAcceptedValue();
    if (auto *lineEdit = qobject_cast<const QLineEdit *>(watched))
        return lineEdit->hasAcceptableInput();
    // An index of -1, as in an empty combo box, means no item is chosen.
    if (auto *comboBox = qobject_cast<const QComboBox *>(watched))
        return comboBox->currentIndex() >= 0;
    return true;
}

QString FieldCheck::name() const
{
    QStringList texts;
    for (const QLabel *label : labels) {
        QString text = label->text().trimmed();
        // Exactly one closing colon is dropped, either the ASCII one or the full-width one, so
        // "CAN ID:" gives "CAN ID".
        if (text.endsWith(QLatin1Char(':')) || text.endsWith(QChar(0xFF1A))) // ':' or '：'
            text.chop(1);
        texts << text;
    }
    // Several labels give their texts joined by a blank. With no labels the name is empty.
    return texts.join(QLatin1Char(' '));
}

const FieldCheck *FieldCheck::firstUnacceptable(const FieldGroup &group)
{
    for (const FieldCheck *check : group) {
        if (!check->acceptable())
            return check;
    }
    return nullptr;
}

bool FieldCheck::eventFilter(QObject *watchedObject, QEvent *event)
{
    // Only Resize is acted on, and every event is passed on, so the field still receives it.
    if (watchedObject == watched && event->type() == QEvent::Resize)
        frame->setGeometry(watched->rect());
    return QObject::eventFilter(watchedObject, event);
}

bool FieldCheck::event(QEvent *event)
{
    // The field passes its language change on to its children.
    if (event->type() == QEvent::LanguageChange)
        refresh();
    return QObject::event(event);
}

void FieldCheck::refresh()
{
    if (acceptable()) {
        frame->hide();
    } else {
        // The frame is resized and raised each time it is shown, in case another child of the
        // field was raised over it meanwhile.
        frame->setGeometry(watched->rect());
        frame->raise();
        frame->show();
    }
    // The tooltip is rewritten on every refresh, acceptable or not, so a language change reaches
    // it.
    watched->setToolTip(toolTipText());
}

QString FieldCheck::toolTipText() const
{
    if (auto *spinBox = qobject_cast<const RangeSpinBox *>(watched))
        return tr("范围: %1 - %2").arg(spinBox->acceptedMinimum()).arg(spinBox->acceptedMaximum());
    if (auto *lineEdit = qobject_cast<const QLineEdit *>(watched)) {
        // The hex maximum is printed in upper-case base 16: 2047 gives 7FF.
        if (auto *hex = qobject_cast<const HexNumberValidator *>(lineEdit->validator()))
            return tr("十六进制: 0 - %1").arg(QString::number(hex->maximum(), 16).toUpper());
        if (auto *text = qobject_cast<const Utf8LimitValidator *>(lineEdit->validator()))
            return tr("最多 %1 字节 (UTF-8)").arg(text->maxBytes());
    }
    if (qobject_cast<const QComboBox *>(watched))
        return tr("从列表中选择一项");
    // Widgets of any other kind get an empty tooltip.
    return QString();
}
