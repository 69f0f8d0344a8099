#include "runmodes.h"
#include "startupoptions.h"
#include "tracering.h"

int main(int argc, char *argv[])
{
    // First of all, so that Help, Save Diagnostics has every line from here on.
    tracering::install();
    answerWithoutDisplay(argc, argv, setApplicationIdentity);
    return runModeLoop([&] { return runConsoleMode(argc, argv); }, [&] { return runUpdaterMode(argc, argv); });
}
