// The run's "New Files" message in the board's report conference.
#pragma once

struct RunIo;
struct RunSetup;

// Posts the collected new-files text as one message from "Ferro" to "All",
// subject "New Files", into ReportConference.
void PostNewFilesMessage(RunIo& io, const RunSetup& setup);
