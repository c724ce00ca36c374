// Runs inside the game's script before the game starts. The game keeps its settings
// and keepsakes under /data; here that folder lives in the browser's storage
// (IndexedDB): read back before main, written back by Module.krSave (page.js calls it
// every second, when the page is hidden and before it goes).
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('kr-storage');
  FS.syncfs(true, function (err) {
    if (err) console.warn('storage: the saved files could not be read (' + err + ')');
    removeRunDependency('kr-storage');
  });
});

var krSaving = null;
var krSaveAgain = false;
// Resolves once what the game wrote is in the browser's storage.
Module.krSave = function () {
  if (krSaving) {
    krSaveAgain = true;
    return krSaving;
  }
  krSaving = new Promise(function (resolve) {
    FS.syncfs(false, function (err) {
      if (err) console.warn('storage: the game could not be saved (' + err + ')');
      resolve(!err);
    });
  }).then(function (ok) {
    krSaving = null;
    if (krSaveAgain) {
      krSaveAgain = false;
      return Module.krSave();
    }
    return ok;
  });
  return krSaving;
};

// A file of the game offered to the grown-up as a download.
Module.krDownload = function (path, name) {
  var bytes;
  try {
    bytes = FS.readFile(path);
  } catch (e) {
    return 0;
  }
  var url = URL.createObjectURL(new Blob([bytes], { type: name.endsWith('.png') ? 'image/png' : 'application/octet-stream' }));
  var a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(function () { URL.revokeObjectURL(url); }, 10000);
  return 1;
};
