#ifndef SCRIPTEDPOLL_H
#define SCRIPTEDPOLL_H

// The device-information poll of a controller as a script steers it: off
// unless pollWanted, or at once with pollNow().
class ScriptedPoll
{
public:
    virtual ~ScriptedPoll() = default;
    virtual void pollNow() = 0;
    bool pollWanted = false;
};

#endif // SCRIPTEDPOLL_H
