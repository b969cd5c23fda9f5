// Extraction of a package's file blocks, over one or more volumes, into a
// folder (Windows layer: files, disk prompts, progress, messages).
#pragma once

#include "util/progress.h"
#include "util/run_ui.h"
#include "util/text.h"

namespace zelkor {

struct ExtractOptions {
    Text volumePath;  // volume 1: the installer itself or a "*.001" file
    Text destination; // without trailing backslash
    Text agentName;   // file name for the update agent copy; empty for none
    Text promptText;  // disk prompt, holding "<DISK_NUM>"
    Text promptTitle;
    Text buttonCaptions;
    int charset = 0;
    bool forcePrompt = false;
    ProgressBar* progress = nullptr;
    // True once the run is called off; may be null.
    bool (*stopped)() = nullptr;
    // Asks for disks and tells of failures; without one, a disk prompt
    // counts as cancelled and failures show only in the outcome.
    RunUi* ui = nullptr;
    // The closing pause shows the full bar; a hidden run skips it.
    bool paced = true;
    // Nobody watches the run: a file that cannot be saved is traced, not
    // told in a box that would wait (the run's result says it).
    bool hidden = false;
};

struct ExtractOutcome {
    bool packageValid = false;
    Text runEntry; // name "*" optional tail, as stored; empty for none
    // The user cancelled a disk prompt, or the run was called off: nothing
    // is run, nothing is damaged.
    bool cancelled = false;
    // A file could not be written (name too long, disk full, access
    // denied...): the product would be installed incomplete, so nothing is
    // run.
    bool incomplete = false;
    // Why the package was refused; empty when it was not.
    Text damage;
};

ExtractOutcome ExtractPackage(const ExtractOptions& options);

} // namespace zelkor
