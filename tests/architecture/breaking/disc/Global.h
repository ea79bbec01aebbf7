#pragma once

// Outside the disc namespace.
struct Global {};
