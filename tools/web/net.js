// Runs inside the game's script: the cloud layer's calls on the browser's fetch
// (engine/cloud/RestBackendWeb.cpp). Each transfer tells the game its head, then its
// bytes as they arrive, then its end, exactly once; the game may drop it at any of
// these, and it is dropped when nothing arrives for too long.
Module.krNet = {
  send: function (id, url, method, headers, body, refuseRedirects, firstMs, stallMs) {
    var abort = new AbortController();
    var finished = false;
    var timer = 0;
    var finish = function (error) {
      if (finished) return;
      finished = true;
      clearTimeout(timer);
      abort.abort();
      ccall('kr_net_done', null, ['number', 'string'], [id, error]);
    };
    var arm = function (ms) {
      clearTimeout(timer);
      timer = setTimeout(function () { finish('nothing arrived in time'); }, ms);
    };
    arm(firstMs);
    var init = {
      method: method, headers: headers, signal: abort.signal, mode: 'cors', credentials: 'omit',
      cache: 'no-store', referrerPolicy: 'no-referrer', redirect: refuseRedirects ? 'manual' : 'follow',
    };
    if (method !== 'GET') init.body = body;
    fetch(url, init).then(function (res) {
      if (finished) return;
      var keep = ccall('kr_net_head', 'number', ['number', 'number', 'string', 'string', 'number'],
        [id, res.status, res.url || url, res.headers.get('Retry-After') || '', res.type === 'opaqueredirect' ? 1 : 0]);
      if (!keep || !res.body) return finish('');
      var reader = res.body.getReader();
      arm(stallMs);
      var next = function () {
        return reader.read().then(function (part) {
          if (finished) return;
          if (part.done) return finish('');
          arm(stallMs);
          var n = part.value.length;
          if (n > 0) {
            var at = Module._kr_net_buffer(id, n);
            if (!at) return finish('');
            HEAPU8.set(part.value, at);
            if (!Module._kr_net_chunk(id, n)) return finish('');
          }
          return next();
        });
      };
      return next();
    }).catch(function () {
      // The browser's own words may name the address; these name nothing.
      finish('the connection failed');
    });
  },
};
