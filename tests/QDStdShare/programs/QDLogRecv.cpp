// A small log receiver for the tests of the log transport.
// Arguments: target, id, /o:"output path", /u:kind. It marks itself alive, reads frames from the
// target's channel and appends "type text" lines of each record to the output file; it ends after
// two seconds without a frame, or on a bare-text record "quit".
#include <cstdio>
#include <cstring>
#include <string>

#include "QDLogPacket.h"
#include "QDLogSender.h"

int main(int argc, char** argv)
{
    if (argc < 5)
        return 2;
    const std::string target = argv[1];
    const std::string id = argv[2];
    std::string output = argv[3];
    if (output.rfind("/o:\"", 0) == 0 && output.size() >= 5 && output.back() == '"')
        output = output.substr(4, output.size() - 5);
    else
        return 2;
    int kind = 1;
    if (std::strcmp(argv[4], "/u:Proc") == 0)
        kind = 2;
    else if (std::strcmp(argv[4], "/u:Debug") == 0)
        kind = 3;

    CQDLogProcessCommunicator channel;
    if (!channel.Open(kind, target.c_str(), id.c_str(), true))
        return 3;
    if (!CQDLogSender::CreateReceiverMark(kind, target.c_str(), id.c_str()))
        return 4;
    int idle = 0;
    bool running = true;
    while (running && idle < 2)
    {
        const int r = channel.Read();
        if (r == CQDProcessCommunicator::RESULT_TIMEOUT)
        {
            ++idle;
            continue;
        }
        idle = 0;
        std::FILE* out = std::fopen(output.c_str(), "a");
        if (out == nullptr)
            break;
        CQDLogPacket packet;
        if (r != CQDProcessCommunicator::RESULT_DONE || !packet.CopyFrom(channel.GetDataSize(), channel.GetData()))
        {
            std::fprintf(out, "refused\n");
        }
        else
        {
            CQDString text;
            if (!packet.ReadText(&text))
                packet.ReadBareText(&text);
            std::fprintf(out, "%u %s\n", packet.GetType(), text.GetBuffer());
            running = text.Compare("quit") != 0;
        }
        std::fclose(out);
    }
    CQDLogSender::RemoveReceiverMark(kind, target.c_str(), id.c_str());
    return 0;
}
