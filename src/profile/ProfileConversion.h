#pragma once

#include "common/Notifier.h"
#include "profile/DeviceSettings.h"
#include "profile/ProfileRecord.h"

namespace ostra {

// Editing form to device form, in place. A value outside its table is reported through the
// notifier, left unconverted, and the conversion goes on.
void ConvertToSave(ProfileRecord& record, const DeviceSettings& settings, Notifier& notifier);

// Device form to editing form, in place, with the same rule for values outside a table.
void ConvertFromLoad(ProfileRecord& record, Notifier& notifier);

// The test a device-form record read from a file must pass before it is converted.
bool IsValidDeviceRecord(const ProfileRecord& record);

}  // namespace ostra
