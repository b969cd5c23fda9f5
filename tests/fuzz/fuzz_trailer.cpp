// The trailer and descriptor reader over any bytes: the stub reads its own
// file, installers it downloads and the installers an agent compares.
#include <cstring>

#include "environment/localised_strings.h"
#include "fuzz_check.h"
#include "package/agent_copy.h"
#include "package/file_info.h"
#include "package/tokens.h"
#include "package/trailer.h"

using namespace zelkor;

namespace {

bool IsZero(const TrailerRecord& record) {
    for (uint8_t byte : record.bytes)
        if (byte != 0) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string image = fuzz::Bytes(data, size);
    MemoryByteSource source(image);

    TrailerRecord record;
    record.Clear();
    TrailerPlace place;
    if (ReadTrailer(source, record, &place)) {
        FUZZ_CHECK(place.start < place.logicalEnd && place.logicalEnd <= size);
        FUZZ_CHECK(record.TrailerSize() >= 5 && record.TrailerSize() <= kTrailerRecordSize);
        FUZZ_CHECK(record.ListCount() != 0);
    } else {
        FUZZ_CHECK(IsZero(record));
    }
    ComputeChecksum(source, record.TrailerSize());
    for (uint32_t cluster : {0u, 512u, 4096u, 65536u, 0xFFFFFFFFu})
        SpaceNeededForCluster(record, cluster);

    ResetChosenLanguageItem();
    const TGFileInfo info(source);
    if (info.HasPackage()) {
        FUZZ_CHECK(info.BlocksOffset() <= place.start);
        FUZZ_CHECK(std::memcmp(info.Record().bytes, record.bytes, kTrailerRecordSize) == 0);
    } else {
        FUZZ_CHECK(IsZero(info.Record()) || info.Record().Magic() != PackageMagic);
        FUZZ_CHECK(info.LanguageTable().empty() && info.UpdateList().empty() &&
                   info.WebList().empty());
    }
    info.GetUpdateBaseUrl();
    info.GetOriginalFileName();
    info.GetAgentExeName();
    info.IsHiddenSetup();
    info.GetWebBaseUrl();
    info.GetWebSetupName();
    info.SkipLocalWebSetup();
    info.GetWebSetupSize();
    info.GetLangText("Title", "default");
    info.GetLangCharset();
    info.GetLangFontSize();
    info.GetLangFontName();
    GetAgentToken(info);
    GetWebToken(info);
    SameAgentToken(info, info);

    // The update agent is this image cut after its lists with a fresh
    // trailer: it must read back as a package marked as the agent.
    Text copy;
    if (info.HasPackage() && MakeAgentCopy(source, info.BlocksOffset(), &copy)) {
        MemoryByteSource copySource(copy);
        TrailerRecord agent;
        agent.Clear();
        FUZZ_CHECK(ReadTrailer(copySource, agent));
        FUZZ_CHECK(agent.AutoUpdateProg() == 1);
    }
    return 0;
}
