// quillnet-ping HOST[:PORT]: is a Quill Net server there, how fast, what does it grant.
#include "Ping.h"

#include <cstdio>

int main(int argc, char** argv) {
    qn::ping::Options options;
    std::string report;
    int outcome = qn::ping::parseArguments(argc, argv, options, report);
    if (outcome == qn::ping::Ok) outcome = qn::ping::run(options, report);
    std::fputs(report.c_str(), outcome == qn::ping::Ok ? stdout : stderr);
    return outcome;
}
