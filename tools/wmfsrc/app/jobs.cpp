// Planning wmfsrc render's jobs: standard input and standard output, one file, a folder or the
// inputs' own folders, the names of the files in a folder, and no output over an input.
#include "app/jobs.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "source/paths.h"
#include "source/scratch_files.h"

namespace wmfcli {

namespace {

bool isFolder(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes the folder and any missing parents, as mkdir -p does.
bool makeFolders(const std::string &path)
{
    for (size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
        const std::string folder = path.substr(0, at);
        if (!folder.empty() && folder.back() != '/' && !isFolder(folder) &&
            mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
        if (at == std::string::npos)
            return true;
    }
}

// A file as the system knows it, whatever path names it: its device and inode; "" when it does
// not exist.
std::string identity(const std::string &path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return "";
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

int refuse(int status, const std::string &why, std::string &message)
{
    message = "wmfsrc render: " + why + "\n";
    return status;
}

// Where the outputs go.
enum class Place { StandardOutput, File, Folder, BesideInputs };

Place placeOf(const RenderArgs &r)
{
    if (r.output.empty())
        return Place::BesideInputs;
    if (r.output == "-")
        return Place::StandardOutput;
    if (r.inputs.size() > 1 || r.output.back() == '/' || isFolder(r.output))
        return Place::Folder;
    return Place::File;
}

} // namespace

int planJobs(const RenderArgs &r, std::vector<Job> &jobs, std::string &message)
{
    std::string error;
    if (!standardInputOnce(r.inputs, error))
        return refuse(2, error, message);
    const bool readsStandardInput = std::count(r.inputs.begin(), r.inputs.end(), "-") > 0;
    const Place place = placeOf(r);
    ImageFormat format = r.format;
    switch (place) {
    case Place::StandardOutput:
        if (r.inputs.size() != 1)
            return refuse(2, "several inputs cannot all go to standard output", message);
        break;
    case Place::File:
        if (!formatFromPath(r.output, format))
            return refuse(2, r.output + ": name the output .png, .svg or .pdf, or a folder",
                          message);
        break;
    case Place::Folder: {
        ImageFormat named;
        if (r.output.back() != '/' && !isFolder(r.output) && formatFromPath(r.output, named))
            return refuse(2, r.output + ": several inputs need a folder for -o", message);
        break;
    }
    case Place::BesideInputs:
        if (readsStandardInput)
            return refuse(2, "-: standard input is in no folder to write beside; give -o", message);
        break;
    }
    if (const int status = refuseNeedlessOptions(r, format, message))
        return status;

    // Standard input is copied once, before any output is made.
    Input standardInput;
    if (readsStandardInput && !openInput("-", standardInput, error))
        return refuse(1, error, message);
    auto input = [&](const std::string &named) {
        return named == "-" ? standardInput : Input{named, named};
    };
    if (place == Place::StandardOutput) {
        const std::string file = standardOutputFile(r.extension, error);
        if (file.empty())
            return refuse(1, error, message);
        jobs.push_back({input(r.inputs[0]), file, format});
        return 0;
    }
    std::vector<Job> planned;
    if (place == Place::File) {
        planned.push_back({input(r.inputs[0]), r.output, format});
    } else {
        // Inputs of the same name bound for one folder get a number, not each other's output.
        // Each name's numbers are tried on from where the last stopped, so a thousand inputs of
        // one name are not a million tries.
        std::set<std::string> taken;           // by folder: the names given
        std::map<std::string, int> nextNumber; // by folder and name: the numbers below are taken
        for (const std::string &named : r.inputs) {
            const std::string folder = place == Place::Folder ? r.output : folderOf(named);
            // Folders beside the inputs are told apart by what they are, not how they are spelt.
            std::string key;
            if (place == Place::BesideInputs) {
                key = identity(folder.empty() ? "." : folder);
                if (key.empty())
                    key = folder;
            }
            const std::string own = named == "-" ? "stdin" : stem(named);
            std::string name = own;
            if (!taken.insert(key + "/" + name).second) {
                int &number = nextNumber.try_emplace(key + "/" + own, 2).first->second;
                do
                    name = own + "-" + std::to_string(number++);
                while (!taken.insert(key + "/" + name).second);
            }
            planned.push_back({input(named), joinPath(folder, name + "." + r.extension), format});
        }
    }
    // An output never goes over an input, whichever path names it.
    std::set<std::string> inputs;
    for (const std::string &named : r.inputs)
        if (const std::string id = identity(named); named != "-" && !id.empty())
            inputs.insert(id);
    for (const Job &job : planned)
        if (const std::string id = identity(job.output); !id.empty() && inputs.count(id))
            return refuse(2,
                          job.output + ": the output of " + job.input.named +
                              " would be written over an input; name another with -o",
                          message);
    if (place == Place::Folder && !makeFolders(r.output))
        return refuse(1, r.output + ": " + strerror(errno), message);
    jobs = std::move(planned);
    return 0;
}

} // namespace wmfcli
