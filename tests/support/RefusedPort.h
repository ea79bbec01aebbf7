#pragma once

// A port on 127.0.0.1 on which every connection is refused, for as long as
// this lives: bound but never listening, so that no other program can take
// it meanwhile (as it could a port only found free).

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace test_support {

class RefusedPort {
public:
    RefusedPort()
    {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            if (fd_ >= 0)
                close(fd_);
            throw std::runtime_error("no port to refuse connections on");
        }
        port_ = ntohs(address.sin_port);
    }
    ~RefusedPort() { close(fd_); }
    RefusedPort(const RefusedPort&) = delete;
    RefusedPort& operator=(const RefusedPort&) = delete;

    uint16_t Port() const { return port_; }
    std::string Text() const { return std::to_string(port_); }

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

}  // namespace test_support
