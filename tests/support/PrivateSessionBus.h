#pragma once

#include <string>
#include <vector>

// The arguments of a dbus-daemon serving a private session bus for a test at
// `listenAddress`, printing its address once it takes connections: the test
// desktop's configuration (support/session-bus.conf, TEST_SESSION_BUS_CONFIG:
// anyone may own any name, and no service folder is read, so no real program
// on this machine, a file manager above all, can be started by a call to a
// missing name) with the test's own address.
inline std::vector<std::string> PrivateSessionBusArguments(const std::string& listenAddress)
{
    return {"--nofork", "--config-file=" TEST_SESSION_BUS_CONFIG, "--address=" + listenAddress, "--print-address=1"};
}
