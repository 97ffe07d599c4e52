#ifndef VALUELISTS_H
#define VALUELISTS_H

#include <QStringList>

// The values of the device forms' lists as velmoro-cli prints and takes them:
// a setting's index in its list is also the radar's code for it. Texts are
// those the forms show, without the "N - " index and the unit.
namespace ValueLists {

// The baud rates are the families' lists (RadarFamilies::uartBaudRateTexts):
// the 24G list for the 24G radar's ports and the 77G radar's RS232 and RS485,
// the 1000M list for the 1000M radar and the 77G radar's UART.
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
