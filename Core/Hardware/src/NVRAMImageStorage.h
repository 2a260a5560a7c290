#pragma once

#include "NVRAMStorage.h"

// A storage whose used bytes are kept in one whole-image file, written by save; loaded from its rescue
// file when one is present, else from the file itself. The files read stay until the image has been
// written whole again, so that the program ended at any moment keeps one copy. Without a file the
// storage keeps its memory only while it runs.
class NVRAMImageStorage : public NVRAMStorage
{
public:
    // file and rescue: paths on the FLASH drive; empty for none.
    NVRAMImageStorage(int32_t imageSize, std::string file, std::string rescue);

    void load() override;
    void start(bool cold, const std::string& version) override;
    void save() override;
    std::string keptFile() const override { return rescueRead ? rescue : file; }

    const std::string& fileName() const { return file; }

private:
    const std::string file;
    const std::string rescue;
    // The rescue file was read: it goes once the image is in its file.
    bool rescueRead = false;
};

// Class 1 of the static core: "System/NV/NV_PERIODIC.bin", saved at INIT phase 6 and then every
// 300 000 ms.
class NVRAMPeriodicStorage final : public NVRAMImageStorage
{
public:
    NVRAMPeriodicStorage();
};

// Class 2 of the static core: "System/NV/NV_POWER.bin", saved right after start.
class NVRAMPowerFailStorage final : public NVRAMImageStorage
{
public:
    NVRAMPowerFailStorage();
    void start(bool cold, const std::string& version) override;
};

// Every class of a core of type 7: "System/NV_DQN_<type>_<serial>/NV_PERIODIC.bin", saved like the
// periodic storage. A type or serial number that cannot name a folder gives none (traced): the
// memory is then kept only while the core runs.
class NVRAMFolderStorage final : public NVRAMImageStorage
{
public:
    // folder: what folderOf gave.
    explicit NVRAMFolderStorage(const std::string& folder);
    // The folder of storageName below "System", or empty when the name cannot name one.
    static std::string folderOf(const std::string& storageName);
};

// Every class of a core of type 8: kept only while the core runs, so it always starts COLD.
class NVRAMMemoryStorage final : public NVRAMImageStorage
{
public:
    NVRAMMemoryStorage();
};
