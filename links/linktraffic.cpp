/*
 * Defines the traffic logging category; its debug lines are off by default.
 */
#include "linktraffic.h"

Q_LOGGING_CATEGORY(lcLinkTraffic, "velmoro.links", QtInfoMsg)
