/*
 * Each list is read from the family table's UART baud-rate texts for that family.
 */
#include "baudlists.h"

#include "radarfamily.h"

QStringList baudList24G()
{
    return RadarFamilies::uartBaudRateTexts(RadarFamily::Radar24g);
}

QStringList baudList1000M()
{
    return RadarFamilies::uartBaudRateTexts(RadarFamily::Radar1000m);
}
