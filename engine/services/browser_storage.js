// The page's storage for the save (engine/services/browser_storage.cpp reads it; web_store.h says what
// the entries mean). Linked into the page with emcc --js-library.
//
// Where the entries live: IndexedDB, one database of one object store, whose transactions are opened with
// strict durability, so a batch the browser confirms is on disk and survives the browser being killed a
// moment later (localStorage, written back later, does not). Reads must be answered at once, so the page
// keeps a copy of every entry in memory: read whole before the game starts (the page waits for it), kept up
// to date by our own writes and by what the other tabs of the game tell over a broadcast channel once their
// batches are confirmed. A batch the browser refuses is taken out of the copy again.
//
// Where IndexedDB cannot be used (the browser refuses it, or it does not open), localStorage holds the
// entries instead, under the same keys, each set answered at once; and where neither can be used the game
// keeps its progress in memory and says so. A save of an earlier version of the game, in localStorage, is
// carried into IndexedDB when it first opens, and taken out of localStorage once the browser confirms it.
mergeInto(LibraryManager.library, {
  $marblesortStore__postset: 'addOnPreRun(function() { marblesortStore.open(); });',
  $marblesortStore: {
    prefix: 'marblesort/',     // every key of ours, in either storage
    database: 'marblesort',
    entries: 'entries',
    mode: '',                  // 'indexeddb', 'localStorage', or '' when neither can be used
    why: '',                   // why not, when neither
    db: null,
    items: null,               // key -> value: every entry, as this page knows them
    version: 0,                // goes up whenever items change other than by our own set and remove
    batch: null,               // key -> the value before the batch began (undefined: there was none)
    puts: null,
    dels: null,
    tickets: 0,
    outcomes: [],              // [ticket, error name, message] as the browser answered
    channel: null,
    carried: 0,                // entries carried over from localStorage at the open
    fallback: '',              // why IndexedDB is not used, when localStorage is

    newBatch: function() {
      marblesortStore.batch = new Map();
      marblesortStore.puts = new Map();
      marblesortStore.dels = new Set();
    },

    // Every localStorage key of ours (corrupt/ ones are set aside for good and stay where they are).
    localKeys: function() {
      var S = marblesortStore, out = [];
      for (var i = 0; i < localStorage.length; i++) {
        var k = localStorage.key(i);
        if (k !== null && k.startsWith(S.prefix) && !k.startsWith(S.prefix + 'corrupt/')) out.push(k);
      }
      return out;
    },

    open: function() {
      var S = marblesortStore;
      S.items = new Map();
      S.newBatch();
      addRunDependency('marblesort-store');
      var settled = false;
      var ready = function(mode, why) {
        if (settled) return;
        settled = true;
        S.mode = mode;
        S.why = why || '';
        removeRunDependency('marblesort-store');
      };
      var useLocalStorage = function(why) {
        if (settled) return;
        S.fallback = why;
        try {
          S.localKeys().forEach(function(k) { S.items.set(k, localStorage.getItem(k)); });
          // Another tab wrote: read the entry again.
          window.addEventListener('storage', function(e) {
            if (e.key === null || !e.key.startsWith(S.prefix)) return;
            if (e.newValue === null) S.items.delete(e.key); else S.items.set(e.key, e.newValue);
            S.version++;
          });
          ready('localStorage');
        } catch (e) {
          ready('', S.describe(e));
        }
      };
      if (typeof indexedDB === 'undefined') return useLocalStorage('no IndexedDB');
      // Some browsers leave an open hanging (storage switched off): do without after a while.
      var timer = setTimeout(function() { useLocalStorage('IndexedDB did not open'); }, 5000);
      var giveUp = function(why) { clearTimeout(timer); useLocalStorage(why); };
      try {
        var req = indexedDB.open(S.database, 1);
        req.onupgradeneeded = function() { req.result.createObjectStore(S.entries); };
        req.onerror = function() { giveUp(S.describe(req.error)); };
        req.onsuccess = function() {
          var db = req.result;
          if (settled) { db.close(); return; }
          S.listen();
          S.readAll(db, function(error) {
            if (error) { db.close(); giveUp(error); return; }
            S.db = db;
            db.onversionchange = function() { db.close(); S.db = null; };
            db.onclose = function() { S.db = null; };
            S.carry(function() { clearTimeout(timer); ready('indexeddb'); });
          });
        };
      } catch (e) {
        giveUp(S.describe(e));
      }
    },

    // The other tabs' confirmed batches; those that come while the page is still reading wait for it.
    listen: function() {
      var S = marblesortStore;
      if (typeof BroadcastChannel === 'undefined') return;
      S.early = [];
      S.channel = new BroadcastChannel(S.database + '-entries');
      S.channel.onmessage = function(e) {
        if (S.early) { S.early.push(e.data); return; }
        S.apply(e.data);
      };
    },
    apply: function(change) {
      var S = marblesortStore;
      change.puts.forEach(function(kv) { S.items.set(kv[0], kv[1]); });
      change.dels.forEach(function(k) { S.items.delete(k); });
      S.version++;
    },

    readAll: function(db, done) {
      var S = marblesortStore;
      try {
        var tx = db.transaction(S.entries, 'readonly');
        var store = tx.objectStore(S.entries);
        var keys = store.getAllKeys(), values = store.getAll();
        tx.oncomplete = function() {
          for (var i = 0; i < keys.result.length; i++) S.items.set(String(keys.result[i]), String(values.result[i]));
          var early = S.early || [];
          S.early = null;
          early.forEach(S.apply);
          done('');
        };
        tx.onabort = function() { done(S.describe(tx.error)); };
      } catch (e) {
        done(S.describe(e));
      }
    },

    // An earlier version's save, in localStorage: its entries not yet here come along, in one batch.
    carry: function(done) {
      var S = marblesortStore, keys;
      try {
        keys = S.localKeys().filter(function(k) { return !S.items.has(k); });
      } catch (e) {
        return done();  // localStorage switched off: nothing to carry
      }
      if (!keys.length) return done();
      try {
        var tx = S.db.transaction(S.entries, 'readwrite', { durability: 'strict' });
        var store = tx.objectStore(S.entries);
        keys.forEach(function(k) {
          var v = localStorage.getItem(k);
          S.items.set(k, v);
          store.put(v, k);
        });
        tx.oncomplete = function() {
          keys.forEach(function(k) { localStorage.removeItem(k); });
          S.carried = keys.length;
          done();
        };
        // Not carried this time: read from the copy all the same, and carried at the next open.
        tx.onabort = function() { done(); };
      } catch (e) {
        done();
      }
    },

    describe: function(e) {
      return e && e.name ? e.name + (e.message ? ': ' + e.message : '') : String(e);
    },

    remember: function(key) {
      var S = marblesortStore;
      if (!S.batch.has(key)) S.batch.set(key, S.items.has(key) ? S.items.get(key) : undefined);
    },

    // Null when taken; else [error name, message].
    set: function(key, value) {
      var S = marblesortStore;
      if (S.mode === 'indexeddb') {
        S.remember(key);
        S.items.set(key, value);
        S.puts.set(key, value);
        S.dels.delete(key);
        return null;
      }
      if (S.mode === '') return ['Unavailable', S.why];
      try {
        localStorage.setItem(key, value);
        S.items.set(key, value);
        return null;
      } catch (e) {
        return [e && e.name ? e.name : 'Error', e && e.message ? e.message : String(e)];
      }
    },
    remove: function(key) {
      var S = marblesortStore;
      if (S.mode === 'indexeddb') {
        S.remember(key);
        S.items.delete(key);
        S.puts.delete(key);
        S.dels.add(key);
        return;
      }
      S.items.delete(key);
      try { localStorage.removeItem(key); } catch (e) { /* switched off: nothing stored to remove */ }
    },

    // The batch since the last commit, as one transaction; 0 when there is nothing to wait for.
    commit: function() {
      var S = marblesortStore;
      if (S.mode !== 'indexeddb' || (!S.puts.size && !S.dels.size)) return 0;
      var ticket = ++S.tickets, before = S.batch, puts = S.puts, dels = S.dels;
      S.newBatch();
      var refused = function(e) {
        before.forEach(function(v, k) { if (v === undefined) S.items.delete(k); else S.items.set(k, v); });
        S.version++;
        S.outcomes.push([ticket, e && e.name ? e.name : 'AbortError', e && e.message ? e.message : '']);
      };
      try {
        if (!S.db) throw new DOMException('the database was closed', 'InvalidStateError');
        var tx = S.db.transaction(S.entries, 'readwrite', { durability: 'strict' });
        var store = tx.objectStore(S.entries);
        puts.forEach(function(v, k) { store.put(v, k); });
        dels.forEach(function(k) { store.delete(k); });
        tx.oncomplete = function() {
          S.outcomes.push([ticket, '', '']);
          if (S.channel) S.channel.postMessage({ puts: Array.from(puts), dels: Array.from(dels) });
        };
        tx.onabort = function() { refused(tx.error); };
      } catch (e) {
        refused(e);
        if (!S.db) S.reopen();
      }
      return ticket;
    },

    // The database went (the player cleared the site's data, say): open it again for the next try.
    reopen: function() {
      var S = marblesortStore;
      if (S.reopening) return;
      S.reopening = true;
      try {
        var req = indexedDB.open(S.database, 1);
        req.onupgradeneeded = function() { req.result.createObjectStore(S.entries); };
        req.onsuccess = function() {
          S.reopening = false;
          S.db = req.result;
          S.db.onversionchange = function() { S.db.close(); S.db = null; };
          S.db.onclose = function() { S.db = null; };
        };
        req.onerror = function() { S.reopening = false; };
      } catch (e) {
        S.reopening = false;
      }
    },
  },

  // ---- What browser_storage.cpp calls. Strings handed back are malloc'd; the caller frees them. -----

  marblesort_storage_text__deps: ['malloc'],
  marblesort_storage_text: function(s) {
    var n = lengthBytesUTF8(s) + 1, p = _malloc(n);
    stringToUTF8(s, p, n);
    return p;
  },
  marblesort_storage_call__deps: ['$marblesortStore', 'marblesort_storage_text'],
  marblesort_storage_call: function(what, key, value) {
    var S = marblesortStore, op = UTF8ToString(what), text = _marblesort_storage_text;
    if (op === 'get') {
      var v = S.items.get(UTF8ToString(key));
      return v === undefined ? 0 : text(v);
    }
    if (op === 'set') {
      var failed = S.set(UTF8ToString(key), UTF8ToString(value));
      return failed === null ? 0 : text(JSON.stringify(failed));
    }
    if (op === 'remove') { S.remove(UTF8ToString(key)); return 0; }
    if (op === 'keys') {
      var prefix = UTF8ToString(key), out = [];
      S.items.forEach(function(v, k) { if (k.startsWith(prefix)) out.push(k); });
      return text(JSON.stringify(out));
    }
    if (op === 'version') return text(String(S.version));
    if (op === 'commit') return text(String(S.commit()));
    if (op === 'outcomes') {
      var answers = S.outcomes;
      S.outcomes = [];
      return text(JSON.stringify(answers));
    }
    if (op === 'state') {
      return text(JSON.stringify({ mode: S.mode, why: S.why, carried: S.carried, fallback: S.fallback }));
    }
    if (op === 'writer') {
      var r = new Uint32Array(2);
      crypto.getRandomValues(r);
      return text(r[0].toString(36) + r[1].toString(36));
    }
    return 0;
  },
});
