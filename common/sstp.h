// Remarks to a desktop mascot: one SSTP/1.0 SEND request to TCP port 11000 of this machine.
#pragma once

namespace fr {

constexpr unsigned short SSTP_PORT = 11000;

// Sends one SakuraScript remark (without its closing "\e") in the name of `sender`. Silent on
// every failure, and bounded in time: a mascot that never answers cannot hold the caller.
void SstpNotify(const char* sender, const char* script);

}  // namespace fr
