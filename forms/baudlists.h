#ifndef BAUDLISTS_H
#define BAUDLISTS_H

#include <QStringList>

// Baud rates the serial page offers, fastest first. For the 24G family the
// position in the list is also the radar's own baud-rate code.
QStringList baudList24G();
// The 1000M and 77G families share one list.
QStringList baudList1000M();

#endif // BAUDLISTS_H
