// Planning wmfsrc render's jobs: standard input and standard output, one file or a folder, and
// the names of the files in a folder.
#include "app/jobs.h"

#include <errno.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <set>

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
        if (!isFolder(folder) && mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
        if (at == std::string::npos)
            return true;
    }
}

std::string stem(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

int refuse(int status, const std::string &why, std::string &message)
{
    message = "wmfsrc render: " + why + "\n";
    return status;
}

} // namespace

int planJobs(const RenderArgs &r, std::vector<Job> &jobs, std::string &message)
{
    ImageFormat format;
    std::string error;
    if (!standardInputOnce(r.inputs, error))
        return refuse(2, error, message);
    // Standard input is copied once, before any output is made.
    Input standardInput;
    if (std::count(r.inputs.begin(), r.inputs.end(), "-") && !openInput("-", standardInput, error))
        return refuse(1, error, message);
    auto input = [&](const std::string &named) {
        return named == "-" ? standardInput : Input{named, named};
    };
    if (r.output == "-") {
        if (r.inputs.size() != 1)
            return refuse(2, "several inputs cannot all go to standard output", message);
        const std::string file = standardOutputFile(r.folderExtension, error);
        if (file.empty())
            return refuse(1, error, message);
        jobs.push_back({input(r.inputs[0]), file, r.folderFormat});
        return 0;
    }
    if (r.inputs.size() == 1 && !isFolder(r.output)) {
        if (!formatFromPath(r.output, format))
            return refuse(2, r.output + ": name the output .png, .svg or .pdf, or a folder",
                          message);
        jobs.push_back({input(r.inputs[0]), r.output, format});
        return 0;
    }
    if (!isFolder(r.output) && formatFromPath(r.output, format))
        return refuse(2, r.output + ": several inputs need a folder for -o", message);
    if (!makeFolders(r.output))
        return refuse(1, r.output + ": " + strerror(errno), message);
    // Inputs of the same name from different folders get a number, not each other's output.
    // Each name's numbers are tried on from where the last stopped, so a thousand inputs of one
    // name are not a million tries.
    std::set<std::string> taken;
    std::map<std::string, int> nextNumber; // by name: the numbers below it are all taken
    for (const std::string &named : r.inputs) {
        const std::string own = named == "-" ? "stdin" : stem(named);
        std::string name = own;
        if (!taken.insert(name).second) {
            int &number = nextNumber.try_emplace(own, 2).first->second;
            do
                name = own + "-" + std::to_string(number++);
            while (!taken.insert(name).second);
        }
        jobs.push_back(
            {input(named), r.output + "/" + name + "." + r.folderExtension, r.folderFormat});
    }
    return 0;
}

} // namespace wmfcli
