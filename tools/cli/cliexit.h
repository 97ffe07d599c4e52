#ifndef CLIEXIT_H
#define CLIEXIT_H

// Exit statuses of velmoro-cli, which scripts test.
enum CliExit {
    ExitOk = 0,
    ExitFailure = 1,      // the link could not be opened or was lost; a file could not be read
    ExitBadArguments = 2, // bad arguments, a bad JSON value or profile, a wrong update password
    ExitRefused = 3,      // the radar refused a write or reported a failed update
    ExitNoReply = 4,      // an awaited reply or height did not come in time; a scan found no radar
    ExitWrongRadar = 5,   // not a radar of the named family, of a type we do not know, or in its boot loader
    ExitDiffers = 6,      // the radar's settings differ from the profile
};

#endif // CLIEXIT_H
