#include "runmodes.h"
#include "startupoptions.h"

int main(int argc, char *argv[])
{
    answerWithoutDisplay(argc, argv, setApplicationIdentity);
    return runModeLoop([&] { return runConsoleMode(argc, argv); }, [&] { return runUpdaterMode(argc, argv); });
}
