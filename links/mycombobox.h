#ifndef MYCOMBOBOX_H
#define MYCOMBOBOX_H

#include <QComboBox>

// A combo box that announces when its list is about to open, so the serial
// page can enumerate the ports again at that moment.
class MyComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit MyComboBox(QWidget *parent = nullptr);

    void showPopup() override;

signals:
    void updateComDeviceSignal();
};

#endif // MYCOMBOBOX_H
