#ifndef VALUELISTS_H
#define VALUELISTS_H

#include <QStringList>

// The values of the device forms' lists as velmoro-cli prints and takes them:
// a setting's index in its list is also the radar's code for it. Texts are
// those the forms show, without the "N - " index and the unit.
namespace ValueLists {

// Baud rates of the 24G radar's ports, and of the 77G radar's RS232 and RS485.
QStringList baudRates24g();
// Baud rates of the 1000M radar and of the 77G radar's UART.
QStringList baudRates1000m();
QStringList parities();  // none, even, odd
QStringList canBaudRates(); // 1M, 500K
// The 24G/77G output protocols on the byte-stream ports and on CAN.
QStringList comProtocols();
QStringList canProtocols();
// The three display modes and their codes.
QStringList displayModes();
QList<int> displayModeCodes();
// The 1000M output types.
QStringList outputTypes();

} // namespace ValueLists

#endif // VALUELISTS_H
