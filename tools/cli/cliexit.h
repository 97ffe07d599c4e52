#ifndef CLIEXIT_H
#define CLIEXIT_H

// Exit statuses of velmoro-cli, which scripts test.
enum CliExit {
    ExitOk = 0,
    ExitFailure = 1,      // the link could not be opened or was lost; a file could not be read
    ExitBadArguments = 2, // bad arguments, a bad JSON value, a wrong update password
    ExitRefused = 3,      // the radar refused a write or reported a failed update
    ExitNoReply = 4,      // an awaited reply did not come within --timeout
};

#endif // CLIEXIT_H
