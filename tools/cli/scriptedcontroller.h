#ifndef SCRIPTEDCONTROLLER_H
#define SCRIPTEDCONTROLLER_H

#include "scriptedpoll.h"

// A family's radar controller as velmoro-cli drives it: the script asks for
// every read itself, so the automatic read after the first answer is off, and
// the periodic poll runs only while pollWanted says so (a 24G update needs it
// to hear the boot loader). pollNow() asks for the device information at once
// instead of at the next tick.
template <class Controller>
class ScriptedController : public Controller, public ScriptedPoll
{
public:
    ScriptedController()
    {
        this->autoReadTimer.stop();
        this->setPollCondition([this] { return pollWanted; });
    }

    void pollNow() override { this->pollRadar(); }
};

#endif // SCRIPTEDCONTROLLER_H
