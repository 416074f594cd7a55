#include "tools/ExportCommand.h"

#include <ostream>

#include "config/TextEncoding.h"
#include "config/TextOverrides.h"
#include "image/ProfileSetFile.h"
#include "system/IoError.h"
#include "system/NativeFileSystem.h"
#include "system/StartupFolder.h"
#include "tools/ProfileSource.h"

namespace ostra::cli {

namespace {

// The tab texts config.ini gives, in UTF-8 as JSON needs them: one in the recorder's code page
// is converted as the window converts it for its tabs, so that a folder gives the same names.
class TabNames : public TextTarget {
  public:
    explicit TabNames(ProfileNames& names) : names_(names) {}
    void SetCaption(const std::string&) override {}
    void SetControlText(Dialog, int, const std::string&) override {}
    void SetTabText(int index, const std::string& text) override {
        if (index >= 0 && static_cast<std::size_t>(index) < names_.size()) {
            names_[static_cast<std::size_t>(index)] = TextAsUtf8(text);
        }
    }
    void SetProfileName(int, const std::string&) override {}

  private:
    ProfileNames& names_;
};

struct ExportOptions {
    std::string startupDir;
    std::string profiles;
    std::string out;
};

ExportOptions ParseExportOptions(const std::vector<std::string>& args) {
    ExportOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--startup-dir") {
            o.startupDir = TakeValue("export", args, i);
        } else if (a == "--profiles") {
            o.profiles = TakeValue("export", args, i);
        } else if (a == "--out") {
            o.out = TakeValue("export", args, i);
        } else {
            throw UsageError{"export: unknown argument " + a};
        }
    }
    return o;
}

}  // namespace

const char* ExportCommand::Usage() const {
    return "export [--startup-dir DIR] [--profiles FILE] [--out FILE]\n"
           "                        write the eight profiles as a JSON document (a profile\n"
           "                        set) to FILE, or to standard output; without --profiles,\n"
           "                        the start-up folder's def.bin";
}

int ExportCommand::Execute(const std::vector<std::string>& args, std::ostream& out,
                           std::ostream& err) {
    const ExportOptions o = ParseExportOptions(args);
    ProfileSource source = ResolveProfileSource("export", o.startupDir, o.profiles);
    const std::string outPath = o.out.empty() ? std::string() : source.Absolute(o.out);
    if (!source.unresolved.empty()) {
        err << "ostra-card: " << source.unresolved << "\n";
        return kExitFailed;
    }
    StreamNotifier notifier(err);
    NativeFileSystem files;
    try {
        ProfileTable table;
        ProfileNames names;
        if (!LoadProfiles(files, source, table, names, notifier, err)) {
            return kExitFailed;
        }
        // An image holds no names: the tabs' own, as config.ini gives them.
        if (!IsProfileSetText(source.profiles)) {
            TabNames tabs(names);
            InterfaceSettings settings;
            ApplyTextOverrides(source.startupDir + kConfigFile, true, tabs, settings);
        }
        if (outPath.empty()) {
            out << ProfileSetToJson(table, names);
            return kExitOk;
        }
        if (!SaveProfileSetText(files, outPath, table, names)) {
            err << "ostra-card: cannot create " << outPath << "\n";
            return kExitFailed;
        }
    } catch (const IoError& error) {
        err << "ostra-card: " << error.what() << "\n";
        return kExitFailed;
    }
    out << "wrote " << outPath << "\n";
    return kExitOk;
}

}  // namespace ostra::cli
