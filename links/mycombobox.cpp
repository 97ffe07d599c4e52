/*
 * Emits updateComDeviceSignal before each popup opens, so listeners can refill it first.
 */
#include "mycombobox.h"

MyComboBox::MyComboBox(QWidget *parent)
    : QComboBox(parent)
{
}

void MyComboBox::showPopup()
{
    emit updateComDeviceSignal();
    QComboBox::showPopup();
}
