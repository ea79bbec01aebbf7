// Feeds arbitrary bytes to the install plan, as --extract and the device
// install read a program's file: a plan or a refusal, never a throw, and a
// plan that holds together: every byte range inside the file, every
// destination by the handheld's rules, each install record no longer than
// the installer it records.
#include <memory>
#include <vector>

#include "fuzz/FuzzInstallerCheck.h"
#include "installing/InstallPlan.h"

using namespace installing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto bytes = std::make_shared<const std::vector<uint8_t>>(data, data + size);
    for (const PlanChoices& choices : {PlanChoices{}, PlanChoices{{0x10}, true, 'E'}}) {
        const Planned planned = PlanProgramFile("\\Coll\\fuzz.sis", bytes, choices);
        fuzzing::Check(planned.plan.has_value() == planned.refusal.empty());
        if (!planned.plan)
            continue;
        const InstallPlan& plan = *planned.plan;
        for (const PlannedFile& file : plan.files) {
            fuzzing::Check(file.destination.drive >= 'A' && file.destination.drive <= 'Z');
            fuzzing::Check(!file.destination.parts.empty());
            for (const std::string& part : file.destination.parts)
                fuzzing::Check(NameRefusal(part).empty());
            fuzzing::Check(file.bytes.source == 0 && file.bytes.offset <= size &&
                           file.bytes.length <= size - file.bytes.offset);
            fuzzing::Check(file.made.size() <= size);
        }
        for (const ShownText& text : plan.texts)
            fuzzing::Check(text.bytes.offset <= size && text.bytes.length <= size - text.bytes.offset);
    }
    return 0;
}
