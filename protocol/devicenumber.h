#ifndef DEVICENUMBER_H
#define DEVICENUMBER_H

#include <QtGlobal>

// The radar's device number as last read or acknowledged, shared by every device
// form (GUI thread only). It forms the CAN_NRA24 height identifier. Starts at 0.
extern quint16 deviceNumber;

#endif // DEVICENUMBER_H
