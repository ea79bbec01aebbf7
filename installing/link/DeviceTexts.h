#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "installing/link/DeviceFacts.h"
#include "installing/link/Failures.h"

// Every text the user reads about the handheld on its link and installing
// onto it, in one place: Russian, UTF-8. Paths and names come in UTF-8.
namespace installing::link {

// What a link failure means for the user.
std::string FailureText(Failure failure);
// A device's refusal, short ("на диске устройства нет места").
std::string DeviceErrorText(DeviceError error, int32_t code);

// The Install box's line about the link: what to start or connect, or the
// device that answers.
std::string StartNcpdLine();
std::string ConnectDeviceLine();
std::string NotNcpdLine(const std::string& address);
std::string DeviceAnswersLine(DeviceKind kind, const std::string& machineName);

// A drive's medium ("оперативная память", "карта памяти"); empty for one
// the device does not name.
std::string MediaText(Media media);

// The device could not be asked (`reason`: FailureText's or the device's own).
std::string NoAnswerText(const std::string& reason);
// Another install is speaking to the device.
std::string BusyText();

// A size as the user reads it: "512 байт", "6,8 КБ", "1,3 МБ".
std::string BytesText(uint64_t bytes);

// Before anything is written.
std::string WrongKindText(bool planForSibo, DeviceKind device);
std::string FoldersNotForDeviceText();
std::string NoSuchDriveText(char drive);
std::string DriveReadOnlyText(char drive);
std::string NotEnoughRoomText(char drive, uint64_t needed, uint64_t free);
std::string UnspellableNameText(const std::string& path);
std::string NotEightDotThreeText(const std::string& path);
std::string OtherFileThereText(const std::string& path);
std::string FolderInTheWayText(const std::string& path);
std::string FileInTheWayText(const std::string& folder);
std::string MissingRequisitesText(const std::vector<std::string>& names);
std::string SurveyFailedText(const std::string& reason);

// The outcome.
std::string InstalledText(const std::string& name);
std::string WriteFailedText(const std::string& path, const std::string& reason);
std::string CancelledText();
std::string CleanedUpText();
std::string LeftOnDeviceText(const std::vector<std::string>& paths);

}  // namespace installing::link
