/*
 * Defines the shared device number, which is zero until a form stores one.
 */
#include "devicenumber.h"

quint16 deviceNumber = 0;
